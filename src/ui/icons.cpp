#include "ui/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <functional>

#include "ui/drawn_pictures.h"

namespace varnisto {

namespace {

constexpr int icon_size = 64;

QPixmap stored_pixmap(const drawn::Picture& picture) {
    // The pixels stay where the program holds them: the image only reads them.
    return QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(picture.pixels), picture.width,
                                     picture.height, picture.width * 4, QImage::Format_ARGB32_Premultiplied));
}

// The picture, and beside it the picture as the icon would scale it for the buttons: the icon
// takes the one of the size asked for instead of scaling it at every start.
QIcon stored_icon(const drawn::Picture& picture, const drawn::Picture& at_button_size) {
    QIcon icon(stored_pixmap(picture));
    icon.addPixmap(stored_pixmap(at_button_size));
    return icon;
}

// A small icon drawn at each size it is shown at, from the same 64-unit drawing.
QIcon draw_small(const std::function<void(QPainter&)>& paint) {
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / double(icon_size), size / double(icon_size));
        paint(p);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A white arrow on a green disc, pointing up or down.
QIcon arrow_icon(bool up) {
    return draw_small([up](QPainter& p) {
        if (!up) {
            p.translate(0, icon_size);
            p.scale(1, -1);
        }
        p.setPen(QPen(QColor(0x2c, 0x6e, 0x1e), 3));
        p.setBrush(QColor(0x4c, 0x9e, 0x32));
        p.drawEllipse(QRectF(3, 3, icon_size - 6, icon_size - 6));
        const QPointF arrow[] = {{32, 11}, {52, 33}, {40, 33}, {40, 52}, {24, 52}, {24, 33}, {12, 33}};
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(arrow, 7);
    });
}

}  // namespace

QIcon information_icon() { return stored_icon(drawn::information, drawn::information_button); }

QIcon options_icon() { return stored_icon(drawn::options, drawn::options_button); }

QIcon close_icon() { return stored_icon(drawn::close, drawn::close_button); }

QPixmap logo_picture() { return stored_pixmap(drawn::logo); }

// Drawn once per process, every find bar sharing the pixmaps; kept to the end, since a pixmap
// may not outlive the application.
QIcon previous_icon() {
    static const QIcon* const icon = new QIcon(arrow_icon(true));
    return *icon;
}

QIcon next_icon() {
    static const QIcon* const icon = new QIcon(arrow_icon(false));
    return *icon;
}

QIcon dismiss_icon() {
    static const QIcon* const icon = new QIcon(draw_small([](QPainter& p) {
        // The box's edges fall on whole pixels at 16 and 32 pixels, so that they stay sharp.
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 4));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(10, 10, 44, 44), 4, 4);
        p.setPen(QPen(QColor(0x50, 0x50, 0x50), 7, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(19, 19), QPointF(45, 45));
        p.drawLine(QPointF(45, 19), QPointF(19, 45));
    }));
    return *icon;
}

}  // namespace varnisto
