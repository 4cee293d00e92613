// Screen capture into the buffer's layout, by the program's XShm path, by the
// XGetImage fallback and by Qt's QScreen::grabWindow; and one whole colour
// tick as the click engine runs it. The screen shows the realistic picture.
#include "Benchmarks.h"
#include "Content.h"
#include "Peers.h"
#include "X11Peers.h"
#include "search/ColorText.h"
#include "search/uFunction.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRasterWindow>
#include <QScreen>
#include <QThread>

#include <cstring>
#include <functional>

namespace huetap::bench {

namespace {

// Position from the top-left corner of the screen, and size, in pixels. A rectangle must lie
// inside the picture, since showsPicture reads picture rows at these offsets without a bounds
// check.
struct Rect {
    const char* name;
    int32_t x, y, width, height;
};
constexpr Rect kFull{"full", 0, 0, kWidth, kHeight};
// The small rectangle sits in the middle of the screen: (1920 - 400) / 2 = 760 and (1080 - 300) /
// 2 = 390.
constexpr Rect kRects[] = {kFull, {"400x300", 760, 390, 400, 300}};

class PictureWindow : public QRasterWindow {
public:
    explicit PictureWindow(QImage image) : image_(std::move(image)) {}
    // Set by paintEvent and polled by ShowOnScreen. It tells only that Qt has drawn the window;
    // whether the pixels reached the screen is settled by a capture.
    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).drawImage(0, 0, image_);
        painted = true;
    }

private:
    QImage image_;
};

QImage toImage(const TBDBitmapData& picture) {
    QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
    for (int32_t y = 0; y < picture.Height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int32_t x = 0; x < picture.Width(); ++x)
            line[x] = 0xFF000000u | picture.Pixel(x, y);
    }
    return image;
}

// Compares three bytes per pixel and leaves any row padding out. For the 400x300 rectangle, row 0
// of the shot is held against 1200 bytes of picture row 390, starting at byte 2280.
bool showsPicture(const TBDBitmapData& shot, const TBDBitmapData& picture, const Rect& r) {
    for (int32_t j = 0; j < r.height; ++j)
        if (std::memcmp(shot.Row(j), picture.Row(r.y + j) + 3 * r.x, 3 * size_t(r.width)) != 0)
            return false;
    return true;
}

// One capture checked against the picture, then the timed captures.
void timeCapture(benchmark::State& state, const TBDBitmapData& picture, const Rect& r,
                 const std::function<bool(TBDBitmapData&)>& capture) {
    TBDBitmapData shot;
    shot.SetSize(r.width, r.height);
    if (!capture(shot) || !showsPicture(shot, picture, r)) {
        state.SkipWithError("the capture does not show the picture");
        return;
    }
    // Only the capture above is compared with the picture; a comparison in this loop would be
    // timed along with the captures.
    for (auto _ : state) {
        bool ok = capture(shot);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(shot.Bits());
    }
}

// Opens a new desktop, installs it with setDesktop and refreshes the screen size. On failure the
// benchmark is skipped with the reason and the installed desktop stays as it was; the caller must
// then return without capturing.
bool useX11Desktop(benchmark::State& state, bool sharedMemory) {
    std::string error;
    std::unique_ptr<Desktop> desktop = OpenX11Desktop(sharedMemory, error);
    if (!desktop) {
        state.SkipWithError(error.c_str());
        return false;
    }
    setDesktop(std::move(desktop));
    ReadScreenSize();
    return true;
}

void captureX11(benchmark::State& state, const TBDBitmapData& picture, const Rect& r,
                bool sharedMemory) {
    if (!useX11Desktop(state, sharedMemory))
        return;
    timeCapture(state, picture, r, [&r](TBDBitmapData& shot) {
        return shot.CopyFromScreen(r.x, r.y, r.width, r.height);
    });
}

// Qt's grab, then the program's fastest row conversion into the buffer.
void captureQt(benchmark::State& state, const TBDBitmapData& picture, const Rect& r) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const RowConverter convert = FastestRowConverter();
    timeCapture(state, picture, r, [&](TBDBitmapData& shot) {
        QImage image = screen->grabWindow(0, r.x, r.y, r.width, r.height).toImage();
        // The two formats let through hold 32-bit pixels with the colour bytes in the same places,
        // so one converter serves both; any other format is brought to RGB32 first.
        if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
            image.convertTo(QImage::Format_RGB32);
        // The loop below reads r.width pixels from each of r.height rows, so an image of another
        // size is refused before any row is read.
        if (image.width() != r.width || image.height() != r.height)
            return false;
        // The buffer's rows lie bottom-up: with a height of 300, image row 0 goes to memory row
        // 299 and image row 299 to memory row 0.
        for (int32_t j = 0; j < r.height; ++j)
            convert(image.constScanLine(j), shot.Bits() + (r.height - 1 - j) * shot.LineWidth(),
                    r.width);
        return true;
    });
}

// A fresh buffer every tick, as FindColorPoint makes one.
void colorTick(benchmark::State& state) {
    if (!useX11Desktop(state, true))
        return;
    const std::string absent = ColorToString(static_cast<int32_t>(SwapRB(kAbsentColor)));
    const std::string present = ColorToString(static_cast<int32_t>(SwapRB(kPresentColor)));
    ScreenPoint point;
    // An absent colour is also missed on a blank screen, so the present colour is looked up first
    // to prove that the picture is there.
    FindColorPoint(present, 0, 0, ScreenWidth, ScreenHeight, 100, point);
    if (point != ScreenPoint{kColorX, kColorY}) {
        state.SkipWithError("the screen does not show the picture");
        return;
    }
    Measure(
        state,
        [&](int32_t& x, int32_t& y) {
            FindColorPoint(absent, 0, 0, ScreenWidth, ScreenHeight, 100, point);
            x = point.x;
            y = point.y;
            return x >= 0;
        },
        false, -1, -1);
}

// The floor of a tick: the X server's copy of the frame into the shared
// segment, and one read of what it wrote.
void tickFloor(benchmark::State& state) {
    if (!useX11Desktop(state, true))
        return;
    ScreenPixels lent;
    // Tried once before timing: the lent frame has to cover the whole screen, or the floor would
    // count fewer bytes than a full tick has to look at.
    if (desktop().captureOnScreen(0, 0, ScreenWidth, ScreenHeight, lent) != CaptureResult::Ok ||
        lent.width != ScreenWidth || lent.height != ScreenHeight) {
        state.SkipWithError("the screen lends no frame");
        return;
    }
    for (auto _ : state) {
        desktop().captureOnScreen(0, 0, ScreenWidth, ScreenHeight, lent);
        benchmark::DoNotOptimize(
            ReadBytes(lent.topRow, static_cast<size_t>(lent.stride) * lent.height));
    }
}

// The tick as it was before captures were searched where they land: the
// frame converted into a 24-bit buffer, then searched there.
void convertingTick(benchmark::State& state) {
    if (!useX11Desktop(state, true))
        return;
    Measure(
        state,
        [&](int32_t& x, int32_t& y) {
            TBDBitmapData buffer;
            return buffer.CopyFromScreen(0, 0, ScreenWidth, ScreenHeight) &&
                   buffer.FindColor(kAbsentColor, x, y);
        },
        false, -1, -1);
}

void add(const std::string& name, std::function<void(benchmark::State&)> run) {
    // Wall-clock time is used because part of a capture runs in the X server, another process
    // whose work does not show in this one's CPU time.
    benchmark::RegisterBenchmark(name.c_str(), run)->UseRealTime()->Unit(benchmark::kMillisecond);
}

} // namespace

std::unique_ptr<QWindow> ShowOnScreen(const TBDBitmapData& picture, std::string& error) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->geometry() != QRect(0, 0, kWidth, kHeight)) {
        error = "needs a 1920x1080 screen: scripts/with-xvfb.sh --size 1920x1080";
        return nullptr;
    }
    std::unique_ptr<Desktop> desktop = OpenX11Desktop(false, error);
    if (!desktop)
        return nullptr;
    auto window = std::make_unique<PictureWindow>(toImage(picture));
    // Without a frame and without the window manager's placement, the picture's top-left pixel can
    // land on screen pixel 0,0.
    window->setFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    window->setGeometry(0, 0, kWidth, kHeight);
    window->show();
    TBDBitmapData shot;
    shot.SetSize(kWidth, kHeight);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        // Paint events are delivered only while events are processed, so without this call the
        // loop would wait for painted in vain.
        QGuiApplication::processEvents();
        if (window->painted &&
            desktop->capture(0, 0, kWidth, kHeight, shot.Bits(), shot.LineWidth()) ==
                CaptureResult::Ok &&
            showsPicture(shot, picture, kFull))
            return window;
        QThread::msleep(20);
    }
    error = "the screen does not show the picture";
    return nullptr;
}

// The registered functions run later and hold the picture by reference, so it must outlive the
// benchmark run. The rectangles are elements of the static kRects, so references to them stay
// valid after the loop.
void RegisterCaptureBenchmarks(const TBDBitmapData& picture) {
    for (const Rect& r : kRects) {
        const std::string stem = std::string("Capture/") + r.name + "/";
        add(stem + "xshm", [&](benchmark::State& s) { captureX11(s, picture, r, true); });
        add(stem + "xgetimage", [&](benchmark::State& s) { captureX11(s, picture, r, false); });
        add(stem + "qscreen", [&](benchmark::State& s) { captureQt(s, picture, r); });
    }
    add("ColorTick/huetap/full/absent", colorTick);
    add("ColorTick/floor/full", tickFloor);
    add("ColorTick/converting/full/absent", convertingTick);
}

} // namespace huetap::bench
