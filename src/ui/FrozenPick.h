#pragma once
// The colour pick-up where the desktop cannot tell where the pointer is
// (Wayland): a frozen picture of the whole screen, full screen; the colour
// under the pointer over it is reported as it moves, and any key or a click
// takes it and closes the picture.

#include <QDialog>

#include <cstdint>
#include <functional>

namespace huetap {

class TImage;

class TfmPick : public QDialog {
    Q_OBJECT

public:
    // Takes the picture of the screen at once.
    explicit TfmPick(QWidget* parent = nullptr);

    // Called with the colour value ($00BBGGRR) under the pointer.
    std::function<void(uint32_t colour)> OnColor;

    TImage* Image1;
    // The colour under the pointer last seen; taken when the picture closes.
    bool HasColor() const { return hasColor_; }
    uint32_t Color() const { return color_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Image1MouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int32_t X, int32_t Y);
    void Image1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         int32_t X, int32_t Y);
    void Point(int32_t x, int32_t y);

    bool hasColor_ = false;
    uint32_t color_ = 0;
};

} // namespace huetap
