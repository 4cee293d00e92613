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

// A green disc with a white triangle, over the lower right quarter; big
// enough to read in a 16-pixel tray.
void paintRunningMark(QPainter& p, qreal size) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(QColor(0x16, 0xA3, 0x4A));
    p.drawEllipse(QRectF(30, 30, 32, 32));
    QPainterPath play;
    play.moveTo(40, 37);
    play.lineTo(40, 55);
    play.lineTo(55, 46);
    play.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(play);
    p.restore();
}

QPixmap drawIcon(int size, bool running) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    PaintAppIcon(p, size);
    if (running)
        paintRunningMark(p, size);
    return pixmap;
}

QIcon iconOf(bool running) {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addPixmap(drawIcon(size, running));
    return icon;
}

} // namespace

QIcon AppIcon() {
    return iconOf(false);
}

QIcon RunningAppIcon() {
    return iconOf(true);
}

} // namespace huetap
