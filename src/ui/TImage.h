#pragma once
// An image control: shows its picture unscaled from its top-left corner, one
// picture pixel on one device pixel, and reports the mouse in picture pixels.
// Drawing on it inverts pixels (the pen mode pmNot): inverting the same pixels
// twice restores them, so nothing needs a clean copy of the picture, and only
// the inverted pixels are repainted. Inverting flips the top bit of each
// channel: every colour changes by half the range, where the full complement
// would leave mid-grey (128 against 127) looking the same.

#include <QEvent>
#include <QImage>
#include <QWidget>

#include <functional>

namespace huetap {

// What inverting a pixel flips: the top bit of red, green and blue.
constexpr QRgb kInvertMask = 0x00808080u;

// The device pixel under a pointer at a logical position on a screen with
// the given scale.
QPoint DevicePixel(QPointF logical, qreal scale);

class TImage : public QWidget {
    Q_OBJECT

public:
    using MouseButtonEvent = std::function<void(QObject* Sender, Qt::MouseButton Button,
                                                Qt::KeyboardModifiers Shift, int32_t X, int32_t Y)>;
    using MouseMoveEvent =
        std::function<void(QObject* Sender, Qt::KeyboardModifiers Shift, int32_t X, int32_t Y)>;

    explicit TImage(QWidget* parent = nullptr);

    // The picture, in device pixels (its device pixel ratio says how many
    // per logical pixel). The control takes its size.
    void setPicture(QImage picture);
    const QImage& picture() const { return picture_; }

    // Inverts every pixel of the rectangle (picture pixels; the part outside
    // the picture is dropped) and schedules a repaint of just that part.
    void invertRect(const QRect& area);
    // The logical rectangle of the control that shows the picture rectangle.
    QRect logicalRect(const QRect& area) const;

    // The buttons held after the last mouse event.
    Qt::MouseButtons HeldButtons() const { return held_; }

    MouseButtonEvent OnMouseDown;
    MouseButtonEvent OnMouseUp;
    MouseMoveEvent OnMouseMove;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPoint picturePoint(const QMouseEvent* event);

    QImage picture_;
    Qt::MouseButtons held_;
    // The last mouse event of the window, as the window system gave it.
    QEvent::Type windowEvent_ = QEvent::None;
    QPointF windowPosition_;
};

} // namespace huetap
