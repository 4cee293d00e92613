#include "uCopy.h"

#include "TImage.h"
#include "common/Guarded.h"
#include "platform/Desktop.h"
#include "search/BitmapData.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include <algorithm>

namespace huetap {

QImage ScreenSnapshot(int32_t width, int32_t height, int32_t left, int32_t top) {
    QImage shot(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    shot.fill(Qt::black);
    TBDBitmapData bitmap;
    if (width < 1 || height < 1 || !bitmap.CopyFromScreen(left, top, width, height))
        return shot;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* from = bitmap.Row(y); // blue, green, red
        auto* to = reinterpret_cast<QRgb*>(shot.scanLine(y));
        for (int32_t x = 0; x < width; ++x, from += 3)
            to[x] = qRgb(from[2], from[1], from[0]);
    }
    return shot;
}

TfmCopy::TfmCopy(QWidget* parent) : QDialog(parent), Image1(new TImage(this)) {
    // Above everything, panels included, and placed exactly where asked: the
    // window manager is bypassed, so it adds no frame and moves nothing.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::BypassWindowManagerHint);
    setWindowTitle(QStringLiteral("fmCopy"));
    Image1->OnMouseDown = guarded(this, &TfmCopy::Image1MouseDown);
    Image1->OnMouseMove = guarded(this, &TfmCopy::Image1MouseMove);
    Image1->OnMouseUp = guarded(this, &TfmCopy::Image1MouseUp);
    FormCreate(this);
    Hint = new QLabel(
        QStringLiteral("Drag a rectangle over the part of the screen to search; Esc cancels."),
        this);
    Hint->setObjectName(QStringLiteral("Hint"));
    Hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    Hint->setStyleSheet(QStringLiteral("background: #FFFFE1; color: black; padding: 3px; "
                                       "border: 1px solid black;"));
    Hint->adjustSize();
    PlaceHint();
}

// Centred at the top of the monitor that holds the pointer, where the user
// looks (the primary one if the pointer is on none); centred across the
// whole overlay it would fall between two monitors.
void TfmCopy::PlaceHint() {
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QRect area = rect();
    if (screen) {
        const QRect monitor = screen->geometry();
        const QRect local(mapFromGlobal(monitor.topLeft()), monitor.size());
        if (local.intersects(rect()))
            area = local.intersected(rect());
    }
    Hint->move(area.left() + std::max(0, (area.width() - Hint->width()) / 2), area.top());
}

void TfmCopy::FormCreate(QObject*) {
    // The snapshot is in screen (device) pixels; shown at one picture pixel
    // per device pixel, picture coordinates are screen coordinates also on a
    // scaled screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal scale = screen ? screen->devicePixelRatio() : 1.0;
    int32_t width = desktop().screenWidth();
    int32_t height = desktop().screenHeight();
    if ((width < 1 || height < 1) && screen) {
        width = static_cast<int32_t>(screen->geometry().width() * scale);
        height = static_cast<int32_t>(screen->geometry().height() * scale);
    }
    QImage shot = ScreenSnapshot(width, height);
    shot.setDevicePixelRatio(scale);
    Image1->setPicture(std::move(shot));
    // The whole screen, not its work area: the overlay covers panels too.
    setGeometry(QRect(QPoint(0, 0), Image1->size()));
    FCrossX = -1;
    FCrossY = -1;
    FCrossMode = true;
}

void TfmCopy::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Image1->setGeometry(rect());
}

// The window manager does not manage the overlay, so keys that it binds for
// itself (Alt+F4 among them) would go to the window manager and never reach
// the overlay. Holding the keyboard while the overlay is up sends every key
// here instead. The grab needs the window on the screen: its activation says
// that it is.
bool TfmCopy::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && keyboardGrabber() != this)
        grabKeyboard();
    return QDialog::event(event);
}

void TfmCopy::hideEvent(QHideEvent* event) {
    if (keyboardGrabber() == this)
        releaseKeyboard();
    QDialog::hideEvent(event);
}

// Esc and Alt+F4 leave without a rectangle, keeping the scope as it was;
// other keys do nothing.
void TfmCopy::keyPressEvent(QKeyEvent* event) {
    event->accept();
    const bool altF4 = event->key() == Qt::Key_F4 && event->modifiers() == Qt::AltModifier;
    if (event->key() != Qt::Key_Escape && !altF4)
        return;
    if (completed_)
        return;
    if (FDragging)
        DrawRectangle(FStartX, FStartY, FLastX, FLastY);
    FDragging = false;
    completed_ = true;
    setResult(QDialog::Rejected);
    ReleaseHeld();
}

void TfmCopy::DrawCross(int32_t x, int32_t y) {
    const QImage& picture = Image1->picture();
    Image1->invertRect(QRect(x, 0, 1, picture.height()));
    Image1->invertRect(QRect(0, y, picture.width(), 1));
}

// An outline, right and bottom edges exclusive like the scope; each pixel of
// it is inverted once, so an empty rectangle draws nothing.
void TfmCopy::DrawRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t left = std::min(x1, x2), right = std::max(x1, x2);
    const int32_t top = std::min(y1, y2), bottom = std::max(y1, y2);
    const int32_t width = right - left, height = bottom - top;
    if (width < 1 || height < 1)
        return;
    Image1->invertRect(QRect(left, top, width, 1));
    if (height > 1)
        Image1->invertRect(QRect(left, bottom - 1, width, 1));
    if (height > 2) {
        Image1->invertRect(QRect(left, top + 1, 1, height - 2));
        if (width > 1)
            Image1->invertRect(QRect(right - 1, top + 1, 1, height - 2));
    }
}

// Once the rectangle is complete, the mouse only lets go of its buttons.
void TfmCopy::Image1MouseMove(QObject*, Qt::KeyboardModifiers, int32_t X, int32_t Y) {
    if (completed_)
        return;
    if (FDragging) {
        DrawRectangle(FStartX, FStartY, FLastX, FLastY);
        DrawRectangle(FStartX, FStartY, X, Y);
        FLastX = X;
        FLastY = Y;
    } else if (FCrossMode) {
        DrawCross(FCrossX, FCrossY);
        DrawCross(X, Y);
        FCrossX = X;
        FCrossY = Y;
    }
}

void TfmCopy::Image1MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int32_t X,
                              int32_t Y) {
    if (completed_)
        return;
    if (FDragging) {
        FEndX = X;
        FEndY = Y;
        FDragging = false;
        Complete();
        return;
    }
    FCrossMode = false;
    DrawCross(FCrossX, FCrossY);
    FStartX = X;
    FStartY = Y;
    FLastX = X;
    FLastY = Y;
    FDragging = true;
}

void TfmCopy::Image1MouseUp(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int32_t X,
                            int32_t Y) {
    if (completed_) {
        ReleaseHeld();
        return;
    }
    if (!FDragging)
        return;
    FEndX = X;
    FEndY = Y;
    FDragging = false;
    Complete();
}

// Closing while a button is still down would end the overlay's hold on the
// mouse: that button's release would go to the window below. So the overlay
// stays until every button is up.
void TfmCopy::Complete() {
    completed_ = true;
    setResult(QDialog::Accepted);
    ReleaseHeld();
}

void TfmCopy::ReleaseHeld() {
    if (Image1->HeldButtons() == Qt::NoButton)
        done(result());
}

} // namespace huetap
