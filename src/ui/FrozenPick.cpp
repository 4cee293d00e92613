// The frozen-picture pick-up: on each screen the snapshot of its part of the
// screen at device resolution where the desktop lends one, shown full
// screen, the picture pixel under the pointer reported.
#include "FrozenPick.h"

#include "TImage.h"
#include "common/Guarded.h"
#include "platform/Desktop.h"
#include "search/BitmapData.h"
#include "uCopy.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScreen>

namespace huetap {

namespace {

// The part of the screen a Qt screen shows, in screen coordinates (the
// layout's top-left corner is 0, 0).
QRect ScreenPart(QScreen* screen) {
    if (!screen)
        return {0, 0, ScreenWidth, ScreenHeight};
    return screen->geometry().translated(-screen->virtualGeometry().topLeft());
}

// The device pixels of the part as the desktop lends them, where they are
// one upright picture of exactly that part (a whole output); null otherwise.
QImage DevicePicture(const QRect& part) {
    Desktop& d = desktop();
    ScreenPixels lent;
    if (part.isEmpty() || !d.lendsPixels() ||
        d.captureOnScreen(part.x(), part.y(), part.width(), part.height(), lent) !=
            CaptureResult::Ok ||
        !lent.toScreen || lent.columns < 1 || lent.rows < 1 || lent.pixelBytes < 3 ||
        lent.toScreen(0, 0) != ScreenPoint{part.x(), part.y()} ||
        lent.toScreen(lent.columns - 1, lent.rows - 1) != ScreenPoint{part.right(), part.bottom()})
        return {};
    QImage picture(lent.columns, lent.rows, QImage::Format_RGB32);
    for (int32_t y = 0; y < lent.rows; ++y) {
        const uint8_t* from = lent.topRow + y * lent.stride; // blue, green, red
        auto* to = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int32_t x = 0; x < lent.columns; ++x, from += lent.pixelBytes)
            to[x] = qRgb(from[2], from[1], from[0]);
    }
    picture.setDevicePixelRatio(static_cast<qreal>(lent.columns) / part.width());
    return picture;
}

} // namespace

TfmPick::TfmPick(QWidget* parent, QScreen* screen) : QDialog(parent), Image1(new TImage(this)) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("Huetap"));
    setCursor(Qt::CrossCursor);
    Image1->setMouseTracking(true);
    Image1->OnMouseMove = guarded(this, &TfmPick::Image1MouseMove);
    Image1->OnMouseDown = guarded(this, &TfmPick::Image1MouseDown);
    Image1->OnMouseUp = guarded(this, &TfmPick::Image1MouseUp);
    const QRect part = ScreenPart(screen);
    QImage picture = DevicePicture(part);
    Image1->setPicture(picture.isNull()
                           ? ScreenSnapshot(part.width(), part.height(), part.x(), part.y())
                           : std::move(picture));
    resize(Image1->size());
}

void TfmPick::ShowOnEveryScreen() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2) {
        showFullScreen();
        return;
    }
    // This picture was taken of the whole screen: the first screen's part instead.
    TfmPick first(nullptr, screens[0]);
    Image1->setPicture(first.Image1->picture());
    ShowOn(screens[0]);
    for (qsizetype i = 1; i < screens.size(); ++i) {
        auto* other = new TfmPick(this, screens[i]);
        other->setAttribute(Qt::WA_DeleteOnClose);
        other->owner_ = this;
        others_.emplace_back(other);
        other->ShowOn(screens[i]);
    }
    connect(this, &QDialog::finished, this, guarded(this, &TfmPick::CloseOthers));
}

void TfmPick::CloseOthers() {
    for (const QPointer<TfmPick>& other : others_)
        if (other)
            other->close();
}

void TfmPick::ShowOn(QScreen* screen) {
    setScreen(screen);
    setGeometry(screen->geometry());
    showFullScreen();
}

void TfmPick::Image1MouseMove(QObject*, Qt::KeyboardModifiers, int32_t x, int32_t y) {
    Point(x, y);
}

// The press's own point counts; the picture closes once every button is up,
// so that no release reaches the window below.
void TfmPick::Image1MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int32_t x,
                              int32_t y) {
    Point(x, y);
    taking_ = true;
}

void TfmPick::Image1MouseUp(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int32_t, int32_t) {
    if (taking_ && Image1->HeldButtons() == Qt::NoButton)
        Take();
}

void TfmPick::Point(int32_t x, int32_t y) {
    const QImage& shot = Image1->picture();
    if (!shot.valid(x, y))
        return;
    const QRgb rgb = shot.pixel(x, y);
    Report(static_cast<uint32_t>(qRed(rgb)) | static_cast<uint32_t>(qGreen(rgb)) << 8 |
           static_cast<uint32_t>(qBlue(rgb)) << 16);
}

void TfmPick::Report(uint32_t colour) {
    if (owner_) {
        owner_->Report(colour);
        return;
    }
    color_ = colour;
    hasColor_ = true;
    if (OnColor)
        OnColor(color_);
}

void TfmPick::Take() {
    if (owner_)
        owner_->Take();
    else
        accept();
}

void TfmPick::keyPressEvent(QKeyEvent* event) {
    event->accept();
    runGuarded([this] { Take(); });
}

void TfmPick::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Image1->setGeometry(rect());
}

} // namespace huetap
