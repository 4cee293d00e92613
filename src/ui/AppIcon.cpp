// The program's icon, drawn in code: the one source of every icon file.
#include "AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace huetap {

// A colour wheel under a pointer arrow: "click where the colour is".
void PaintAppIcon(QPainter& p, qreal size) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x29, 0x3B));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    const QRectF wheel(8, 8, 40, 40);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor::fromHsv(i * 60, 220, 255));
        p.drawPie(wheel, i * 60 * 16, 60 * 16);
    }
    p.setBrush(QColor(0x1E, 0x29, 0x3B));
    p.drawEllipse(QRectF(20, 20, 16, 16));

    QPainterPath arrow;
    arrow.moveTo(30, 28);
    arrow.lineTo(30, 58);
    arrow.lineTo(37, 51);
    arrow.lineTo(42, 61);
    arrow.lineTo(47, 59);
    arrow.lineTo(42, 49);
    arrow.lineTo(52, 49);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(arrow);
    p.restore();
}

namespace {

QPixmap drawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    PaintAppIcon(p, size);
    return pixmap;
}

} // namespace

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addPixmap(drawIcon(size));
    return icon;
}

} // namespace huetap
