#pragma once
// Shared by the overlay tests: a fake screen where every pixel differs from
// its neighbours, and checks of the overlay's picture against it.

#include "platform/fake/FakeDesktop.h"
#include "ui/TImage.h"
#include "ui/uCopy.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace huetap::test {

// Colour value ($00BBGGRR) of the patterned screen at x, y.
inline uint32_t PatternColour(int32_t x, int32_t y) {
    return (x & 0xFF) | ((y & 0xFF) << 8) | (((x * 3 + y * 5) & 0xFF) << 16);
}

inline void FillPattern(FakeDesktop& desk, int32_t width, int32_t height) {
    desk.resize(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            desk.setPixel(x, y, PatternColour(x, y));
}

inline QRgb ScreenRgb(uint32_t colour) {
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// What the overlay's inverting flips in a pixel: the top bit of each channel,
// so that every colour, mid-grey too, changes visibly.
constexpr QRgb kFlipped = 0x00808080;

// Which pixels the overlay should show inverted.
using Inverted = std::function<bool(int32_t x, int32_t y)>;

inline Inverted Nothing() {
    return [](int32_t, int32_t) { return false; };
}
// Both lines through (cx, cy); where they cross, the pixel is inverted twice.
inline Inverted CrossAt(int32_t cx, int32_t cy) {
    return [=](int32_t x, int32_t y) { return (x == cx) != (y == cy); };
}
// The outline of the rectangle between two corners, right and bottom exclusive.
inline Inverted OutlineOf(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t l = std::min(x1, x2), r = std::max(x1, x2) - 1;
    const int32_t t = std::min(y1, y2), b = std::max(y1, y2) - 1;
    return [=](int32_t x, int32_t y) {
        if (r < l || b < t || x < l || x > r || y < t || y > b)
            return false;
        return x == l || x == r || y == t || y == b;
    };
}

// Compares the whole picture with the patterned screen; returns a failure
// naming the first pixel that differs.
inline ::testing::AssertionResult PictureIs(const TfmCopy& overlay, const Inverted& inverted) {
    const QImage& picture = overlay.Image1->picture();
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x) {
            QRgb want = ScreenRgb(PatternColour(x, y));
            if (inverted(x, y))
                want ^= kFlipped;
            if (picture.pixel(x, y) != want)
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << (inverted(x, y) ? " not" : "")
                       << " inverted";
        }
    return ::testing::AssertionSuccess();
}

// Collects what the image control repaints.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* watched) { watched->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// Qt drops a mouse move to where the pointer already is, so a test that
// starts by moving where the last one ended would see nothing happen: each
// test leaves the pointer on a spot that no test starts from.
inline void ParkPointer(QWidget* w) {
    QTest::mouseMove(w, {w->width() - 2, 3});
}

// Paints everything pending at once, then starts a fresh log.
inline void FlushPaints(QWidget& image, PaintLog& log) {
    image.repaint();
    log.painted = QRegion();
}

// The next paint gathers every change made since the last one; Qt paints at
// the window's next frame, so this waits for it (bounded).
inline QRegion NextPaint(PaintLog& log) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !log.painted.isEmpty(); }, 5000));
    return std::exchange(log.painted, QRegion());
}

} // namespace huetap::test
