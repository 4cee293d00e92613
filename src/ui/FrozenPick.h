#pragma once
// The colour pick-up where the desktop cannot tell where the pointer is
// (Wayland): a frozen picture on every screen (output), each showing its own
// part of the screen at the output's own resolution where the desktop lends
// it, full screen; the colour of the picture pixel under the pointer is
// reported as it moves, and any key, or a click once every mouse button is
// up again, takes it and closes every picture.

#include <QDialog>
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <functional>
#include <vector>

class QScreen;

namespace huetap {

class TImage;

class TfmPick : public QDialog {
    Q_OBJECT

public:
    // Takes the picture of the part of the screen that `screen` shows at
    // once; without one, of the whole screen.
    explicit TfmPick(QWidget* parent = nullptr, QScreen* screen = nullptr);

    // Full screen; where there are several screens, on the first, with one
    // more picture on each other screen that reports and takes through this one.
    void ShowOnEveryScreen();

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
    void Image1MouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                       int32_t X, int32_t Y);
    void Point(int32_t x, int32_t y);
    void Report(uint32_t colour);
    void Take();
    void ShowOn(QScreen* screen);
    void CloseOthers();

    bool hasColor_ = false;
    uint32_t color_ = 0;
    bool taking_ = false;                   // a button went down on the picture
    QPointer<TfmPick> owner_;               // the picture that reports, for one on another screen
    std::vector<QPointer<TfmPick>> others_; // the pictures on the other screens
};

} // namespace huetap
