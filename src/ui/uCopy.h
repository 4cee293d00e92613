#pragma once
// TfmCopy: the scope overlay. A borderless window over the whole screen shows
// a snapshot of the screen taken when it is created, with a crosshair that
// follows the pointer; a mouse drag with any button marks a rectangle. The
// press point and the release point (or where a second button went down) are
// the rectangle's corners, in screen pixels, unordered and unclipped.

#include <QDialog>

#include <cstdint>

class QImage;
class QLabel;

namespace huetap {

class TImage;

class TfmCopy : public QDialog {
    Q_OBJECT

public:
    // Takes the snapshot (FormCreate). Shown modally, its result is
    // QDialog::Accepted once a rectangle is complete.
    explicit TfmCopy(QWidget* parent = nullptr);

    TImage* Image1;
    // One line at the top of the monitor that holds the pointer: what to do
    // here.
    QLabel* Hint;

    bool FDragging = false;
    bool FCrossMode = false;
    int32_t FCrossX = -1; // where the crosshair was last drawn
    int32_t FCrossY = -1;
    int32_t FLastX = 0; // the moving corner of the rectangle as last drawn
    int32_t FLastY = 0;
    int32_t FStartX = 0; // the anchor, where the button went down
    int32_t FStartY = 0;
    int32_t FEndX = 0; // where the drag ended
    int32_t FEndY = 0;

    void FormCreate(QObject* Sender);
    void Image1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         int32_t X, int32_t Y);
    void Image1MouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int32_t X, int32_t Y);
    void Image1MouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                       int32_t X, int32_t Y);

protected:
    // Esc and Alt+F4 leave without a rectangle; other keys do nothing.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Holds the keyboard while shown (see event()).
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void PlaceHint();
    // Ends the showing with a complete rectangle once no button is held.
    void Complete();
    // Ends the showing with its result once no button is held.
    void ReleaseHeld();

    // The rectangle is complete (or the overlay was left) and it waits for
    // the last button to come up, so that no release reaches another window.
    bool completed_ = false;

    // Inverting drawing: drawing the same again erases it.
    void DrawCross(int32_t x, int32_t y);
    void DrawRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
};

// The screen as the desktop shows it now from (left, top), one pixel per
// screen pixel (black where the screen could not be read).
QImage ScreenSnapshot(int32_t width, int32_t height, int32_t left = 0, int32_t top = 0);

} // namespace huetap
