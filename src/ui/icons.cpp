#include "ui/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <functional>

namespace varnisto {

namespace {

constexpr int icon_size = 64;

QIcon draw(const std::function<void(QPainter&)>& paint) {
    QPixmap pixmap(icon_size, icon_size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    p.end();
    return QIcon(pixmap);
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

void disc(QPainter& p, const QColor& fill) {
    p.setPen(QPen(fill.darker(130), 2));
    p.setBrush(fill);
    p.drawEllipse(QRectF(3, 3, icon_size - 6, icon_size - 6));
}

}  // namespace

QIcon information_icon() {
    return draw([](QPainter& p) {
        disc(p, QColor(0x2f, 0x6f, 0xb8));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(27, 12, 10, 10));
        p.drawRoundedRect(QRectF(27.5, 27, 9, 25), 2, 2);
    });
}

QIcon options_icon() {
    return draw([](QPainter& p) {
        const QPointF c(icon_size / 2.0, icon_size / 2.0);
        QPainterPath gear;
        const int teeth = 8;
        const double outer = 28, inner = 21;
        for (int i = 0; i < teeth * 4; ++i) {
            double angle = (i - 0.5) * M_PI / (teeth * 2);
            double r = (i % 4 < 2) ? outer : inner;
            QPointF pt(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
            if (i == 0) {
                gear.moveTo(pt);
            } else {
                gear.lineTo(pt);
            }
        }
        gear.closeSubpath();
        gear.addEllipse(c, 9, 9);
        gear.setFillRule(Qt::OddEvenFill);
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
        p.setBrush(QColor(0x8a, 0x8f, 0x96));
        p.drawPath(gear);
    });
}

QIcon close_icon() {
    return draw([](QPainter& p) {
        disc(p, QColor(0xc6, 0x2f, 0x2f));
        p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(21, 21), QPointF(43, 43));
        p.drawLine(QPointF(43, 21), QPointF(21, 43));
    });
}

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
