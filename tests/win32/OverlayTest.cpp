// The scope overlay under Wine on a screen scaled by its dpi (set in the
// prefix before the program starts, as a user sets it), driven by input the
// system delivers: the crosshair stands on the device pixel under the
// pointer and the edges are the device pixels of the press and the release.
// Qt hands the widgets whole logical pixels; a device pixel between two of
// them must not move to the next one.
//   win32_overlay <dpi> [gtest options]   (tests/win32/at-dpi.sh sets the dpi)
#include "support/Overlay.h"
#include "Win32TestSupport.h"
#include "platform/Desktop.h"
#include "platform/win32/Win32Desktop.h"
#include "search/BitmapData.h"
#include "support/QtApp.h"
#include "ui/uCopy.h"
#include "ui/uFRMDefine.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace huetap::win32test {
namespace {

qreal gScale = 0; // the device pixel ratio the dpi asks for

// The screen under the overlay: one colour, so that the crosshair's
// inverted pixels are plain to see.
const QString kBackground = QStringLiteral("2e5e7e");
constexpr uint32_t kBackgroundRgb = 0x2E5E7E;
// What the overlay's inverting flips: the top bit of each channel.
constexpr uint32_t kFlipped = 0x808080;

class WineApp : public test::QtApp {
public:
    void SetUp() override {
        test::QtApp::SetUp();
        installed_ = std::make_unique<DesktopScope>(std::make_unique<Win32Desktop>());
        ReadScreenSize();
        background_ =
            std::make_unique<Target>(QStringList{"window", "0", "0", QString::number(ScreenWidth),
                                                 QString::number(ScreenHeight), kBackground});
        ASSERT_TRUE(showTarget(*background_)) << "no background window";
    }
    void TearDown() override {
        background_.reset();
        installed_.reset();
        test::QtApp::TearDown();
    }

private:
    std::unique_ptr<DesktopScope> installed_;
    std::unique_ptr<Target> background_;
};

void PointerTo(QPoint p) {
    SetCursorPos(p.x(), p.y());
    waitFor([&] {
        POINT now{};
        return GetCursorPos(&now) && now.x == p.x() && now.y == p.y();
    });
}

void SendButton(DWORD flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    SendInput(1, &in, sizeof in);
}

// The real screen's pixel, as $00RRGGBB.
uint32_t ScreenRgb(int x, int y) {
    return SwapRB(desktop().pixel(x, y)); // from $00BBGGRR
}

// The columns from x - 3 to x + 3 of row y that the screen shows inverted
// over the background, as "x-1 x" ...
QString InvertedColumns(int x, int y) {
    QString found;
    for (int c = x - 3; c <= x + 3; ++c)
        if (ScreenRgb(c, y) == (kBackgroundRgb ^ kFlipped))
            found += QString::number(c) + ' ';
    return found.trimmed();
}

QString InvertedRows(int x, int y) {
    QString found;
    for (int r = y - 3; r <= y + 3; ++r)
        if (ScreenRgb(x, r) == (kBackgroundRgb ^ kFlipped))
            found += QString::number(r) + ' ';
    return found.trimmed();
}

struct Drag {
    const char* name;
    QPoint press, release;
};

// Between them the columns and rows cover every residue modulo 2 and 3.
const Drag kDrags[] = {
    {"across", {301, 261}, {343, 305}},
    {"click", {502, 400}, {502, 400}},
    {"down_right", {600, 600}, {603, 602}},
    {"up_left", {302, 263}, {41, 37}},
};

class Win32Overlay : public ::testing::TestWithParam<Drag> {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        frame = new TfrmDefine;
        (new QVBoxLayout(window.get()))->addWidget(frame);
        window->show();
        ASSERT_TRUE(waitFor([&] { return window->windowHandle()->isExposed(); }));
    }

    // Presses "Capture Scope"; `act` runs once the overlay is on the screen.
    // An overlay still open after the deadline is closed and fails the test.
    void Capture(const std::function<void(TfmCopy&)>& act) {
        bool acted = false;
        QElapsedTimer since;
        since.start();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TfmCopy* overlay = test::OpenOverlay();
            if (!overlay)
                return;
            if (!acted && overlay->windowHandle()->isExposed()) {
                acted = true;
                act(*overlay);
            } else if (since.elapsed() > 30000) {
                ADD_FAILURE() << "the overlay stayed open";
                overlay->reject();
            }
        });
        poll.start(20);
        frame->Button1Click();
        poll.stop();
        EXPECT_TRUE(acted);
    }
    QStringList Edges() const {
        return {frame->edColorL->text(), frame->edColorT->text(), frame->edColorR->text(),
                frame->edColorB->text()};
    }

    std::unique_ptr<QWidget> window;
    TfrmDefine* frame = nullptr;
};

TEST_P(Win32Overlay, CrosshairAndEdgesAreThePointersDevicePixels) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), gScale);
    const Drag& drag = GetParam();
    const QPoint at = drag.press, to = drag.release;
    Capture([&](TfmCopy& overlay) {
        PointerTo(at);
        // Within a pixel once the overlay has had the move, exact if right.
        ASSERT_TRUE(waitFor([&] {
            return std::abs(overlay.FCrossX - at.x()) <= 1 &&
                   std::abs(overlay.FCrossY - at.y()) <= 1;
        })) << "the crosshair did not follow the pointer";
        EXPECT_EQ(overlay.FCrossX, at.x());
        EXPECT_EQ(overlay.FCrossY, at.y());
        // On the screen: its vertical line (seen 9 rows below the pointer)
        // on the pointer's column, its horizontal one (9 columns right) on
        // the pointer's row, one pixel wide each.
        const QString column = QString::number(at.x()), row = QString::number(at.y());
        EXPECT_TRUE(waitFor(
            [&] {
                return InvertedColumns(at.x(), at.y() + 9) == column &&
                       InvertedRows(at.x() + 9, at.y()) == row;
            },
            5000))
            << "inverted columns " << InvertedColumns(at.x(), at.y() + 9) << ", rows "
            << InvertedRows(at.x() + 9, at.y());
        SendButton(MOUSEEVENTF_LEFTDOWN);
        PointerTo(to);
        SendButton(MOUSEEVENTF_LEFTUP);
    });
    // The corners come ordered: left, top, right, bottom.
    const auto [left, right] = std::minmax(at.x(), to.x());
    const auto [top, bottom] = std::minmax(at.y(), to.y());
    EXPECT_EQ(Edges(), QStringList({QString::number(left), QString::number(top),
                                    QString::number(right), QString::number(bottom)}));
}

INSTANTIATE_TEST_SUITE_P(Drags, Win32Overlay, ::testing::ValuesIn(kDrags),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace huetap::win32test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int dpi = argc >= 2 ? std::atoi(argv[1]) : 0;
    if (dpi <= 0) {
        std::fprintf(stderr, "usage: win32_overlay <dpi> [gtest options]\n");
        return 2;
    }
    huetap::win32test::gScale = dpi / 96.0;
    ::testing::AddGlobalTestEnvironment(new huetap::win32test::WineApp);
    return RUN_ALL_TESTS();
}
