// The frozen-picture pick-up: the snapshot of the scope overlay, shown full
// screen, a pixel of it reported under the pointer.
#include "FrozenPick.h"

#include "TImage.h"
#include "engine/Guarded.h"
#include "search/BitmapData.h"
#include "uCopy.h"

#include <QKeyEvent>
#include <QResizeEvent>

namespace huetap {

// The image reports picture pixels; both mouse handlers hand them to Point, which keeps the latest
// colour.
TfmPick::TfmPick(QWidget* parent) : QDialog(parent), Image1(new TImage(this)) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("Huetap"));
    setCursor(Qt::CrossCursor);
    Image1->setMouseTracking(true);
    Image1->OnMouseMove = guarded(this, &TfmPick::Image1MouseMove);
    Image1->OnMouseDown = guarded(this, &TfmPick::Image1MouseDown);
    Image1->setPicture(ScreenSnapshot(ScreenWidth, ScreenHeight));
    // setPicture has just sized the image control to the picture in logical pixels, so the dialog
    // can copy that size only after it.
    resize(Image1->size());
}

void TfmPick::Image1MouseMove(QObject*, Qt::KeyboardModifiers, int32_t x, int32_t y) {
    Point(x, y);
}

void TfmPick::Image1MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int32_t x,
                              int32_t y) {
    // Takes the clicked pixel before closing, so a click counts even when no move came first.
    Point(x, y);
    accept();
}

void TfmPick::Point(int32_t x, int32_t y) {
    const QImage& shot = Image1->picture();
    // A point off the picture keeps the last colour and calls nobody.
    if (!shot.valid(x, y))
        return;
    const QRgb rgb = shot.pixel(x, y);
    // Red goes lowest: red 0x12, green 0x34 and blue 0x56 give 0x00563412.
    color_ = static_cast<uint32_t>(qRed(rgb)) | static_cast<uint32_t>(qGreen(rgb)) << 8 |
             static_cast<uint32_t>(qBlue(rgb)) << 16;
    hasColor_ = true;
    if (OnColor)
        OnColor(color_);
}

void TfmPick::keyPressEvent(QKeyEvent* event) {
    // QDialog's own handler is not called, as it would make Esc reject the dialog.
    event->accept();
    Guarded([this] { accept(); });
}

void TfmPick::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Image1->setGeometry(rect());
}

} // namespace huetap
