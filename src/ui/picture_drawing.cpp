#include "ui/picture_drawing.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>
#include <iterator>

namespace varnisto::pictures {

namespace {

constexpr int icon_size = 64;

QImage draw(int size, const std::function<void(QPainter&)>& paint) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    p.end();
    return image;
}

void disc(QPainter& p, const QColor& fill) {
    p.setPen(QPen(fill.darker(130), 2));
    p.setBrush(fill);
    p.drawEllipse(QRectF(3, 3, icon_size - 6, icon_size - 6));
}

}  // namespace

QImage information() {
    return draw(icon_size, [](QPainter& p) {
        disc(p, QColor(0x2f, 0x6f, 0xb8));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(27, 12, 10, 10));
        p.drawRoundedRect(QRectF(27.5, 27, 9, 25), 2, 2);
    });
}

QImage options() {
    return draw(icon_size, [](QPainter& p) {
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

QImage close() {
    return draw(icon_size, [](QPainter& p) {
        disc(p, QColor(0xc6, 0x2f, 0x2f));
        p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(21, 21), QPointF(43, 43));
        p.drawLine(QPointF(43, 21), QPointF(21, 43));
    });
}

QImage logo() {
    return draw(81, [](QPainter& p) {
        // Dark rounded tile.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1f, 0x3a, 0x5f));
        p.drawRoundedRect(QRectF(1, 1, 79, 79), 14, 14);
        // A ring, like a lamp seen from below.
        p.setPen(QPen(QColor(0xf2, 0xa9, 0x00), 7));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(18, 12, 45, 45));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0xe0, 0x82));
        p.drawEllipse(QRectF(31, 25, 19, 19));
        // A square wave under it: the bus.
        QPainterPath wave;
        wave.moveTo(10, 70);
        const qreal xs[] = {10, 20, 20, 30, 30, 40, 40, 50, 50, 60, 60, 71};
        const qreal ys[] = {70, 70, 62, 62, 70, 70, 62, 62, 70, 70, 62, 62};
        for (size_t i = 1; i < std::size(xs); ++i) wave.lineTo(xs[i], ys[i]);
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawPath(wave);
    });
}

QImage scaled(const QImage& picture, int size) {
    return picture.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace varnisto::pictures
