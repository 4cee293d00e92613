#include "TImage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <cmath>

namespace huetap {

TImage::TImage(QWidget* parent) : QWidget(parent) {
    // The picture covers the control: nothing below it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void TImage::setPicture(QImage picture) {
    picture_ = std::move(picture);
    if (picture_.format() != QImage::Format_RGB32)
        picture_.convertTo(QImage::Format_RGB32);
    const qreal scale = picture_.devicePixelRatio();
    resize(static_cast<int>(std::ceil(picture_.width() / scale)),
           static_cast<int>(std::ceil(picture_.height() / scale)));
    update();
}

void TImage::invertRect(const QRect& area) {
    const QRect r = area.intersected(picture_.rect());
    if (r.isEmpty())
        return;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture_.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            line[x] ^= kInvertMask;
    }
    update(logicalRect(r));
}

QRect TImage::logicalRect(const QRect& area) const {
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

// The window system turns the device pixel under the pointer into a logical
// position by dividing by the scale; multiplying back lands within a rounding
// error of that pixel, on either side of it, so the nearest whole pixel is
// the one under the pointer (flooring lost one at scale 1.5).
QPoint DevicePixel(QPointF logical, qreal scale) {
    const QPointF p = logical * scale;
    return {static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y()))};
}

// The window's mouse events carry the pointer's position as the window
// system gave it: its device pixel divided by the scale. On the way to a
// widget Qt rounds every position of the event to whole logical pixels, which
// lands on the next device pixel for every second one at scale 2 and every
// third one at 1.5. So the control watches its window's own events.
void TImage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (QWindow* handle = window()->windowHandle())
        handle->installEventFilter(this); // once: installing again replaces it
}

bool TImage::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        windowEvent_ = event->type();
        windowPosition_ = static_cast<QMouseEvent*>(event)->position();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Mouse positions come in logical pixels; the picture is in device pixels.
// The window's event that this one was made of gives the unrounded position;
// an event sent to the control directly has none and is taken as it is.
QPoint TImage::picturePoint(const QMouseEvent* event) {
    QPointF at = event->position();
    const QPointF fromWindow = windowPosition_ - QPointF(mapTo(window(), QPoint(0, 0)));
    if (windowEvent_ == event->type() && fromWindow.toPoint() == at.toPoint())
        at = fromWindow;
    windowEvent_ = QEvent::None;
    return DevicePixel(at, picture_.devicePixelRatio());
}

void TImage::mousePressEvent(QMouseEvent* event) {
    const QPoint p = picturePoint(event);
    held_ = event->buttons();
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = picturePoint(event);
    held_ = event->buttons();
    if (OnMouseMove)
        OnMouseMove(this, event->modifiers(), p.x(), p.y());
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = picturePoint(event);
    held_ = event->buttons();
    if (OnMouseUp)
        OnMouseUp(this, event->button(), event->modifiers(), p.x(), p.y());
}

} // namespace huetap
