#include "TImage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace huetap {

TImage::TImage(QWidget* parent) : QWidget(parent) {
    // The picture covers the control: nothing below it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void TImage::SetPicture(QImage picture) {
    picture_ = std::move(picture);
    if (picture_.format() != QImage::Format_RGB32)
        picture_.convertTo(QImage::Format_RGB32);
    const qreal scale = picture_.devicePixelRatio();
    resize(static_cast<int>(std::ceil(picture_.width() / scale)),
           static_cast<int>(std::ceil(picture_.height() / scale)));
    update();
}

void TImage::InvertRect(const QRect& area) {
    const QRect r = area.intersected(picture_.rect());
    if (r.isEmpty())
        return;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture_.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            line[x] ^= 0x00FFFFFFu;
    }
    update(LogicalRect(r));
}

QRect TImage::LogicalRect(const QRect& area) const {
    const qreal scale = picture_.devicePixelRatio();
    return QRectF(area.x() / scale, area.y() / scale, area.width() / scale, area.height() / scale)
        .toAlignedRect();
}

void TImage::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const qreal scale = picture_.devicePixelRatio();
    for (const QRect& r : event->region()) {
        const QRectF source =
            QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale)
                .intersected(QRectF(picture_.rect()));
        const QRectF target(source.x() / scale, source.y() / scale, source.width() / scale,
                            source.height() / scale);
        painter.drawImage(target, picture_, source);
    }
}

// Mouse positions come in logical pixels; the picture is in device pixels.
// A pointer on device pixel d arrives as d / scale, and multiplied back it
// can land a hair below d (at 175 %: 61 / 1.75 * 1.75 < 61), so the floor
// gets a slack far below a pixel.
QPoint TImage::PicturePoint(const QMouseEvent* event) const {
    constexpr qreal kSlack = 1.0 / 1024;
    const qreal scale = picture_.devicePixelRatio();
    const QPointF p = event->position() * scale;
    return {static_cast<int>(std::floor(p.x() + kSlack)),
            static_cast<int>(std::floor(p.y() + kSlack))};
}

void TImage::mousePressEvent(QMouseEvent* event) {
    const QPoint p = PicturePoint(event);
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = PicturePoint(event);
    if (OnMouseMove)
        OnMouseMove(this, event->modifiers(), p.x(), p.y());
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = PicturePoint(event);
    if (OnMouseUp)
        OnMouseUp(this, event->button(), event->modifiers(), p.x(), p.y());
}

} // namespace huetap
