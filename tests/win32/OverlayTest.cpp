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

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <memory>

namespace huetap::win32test {
namespace {

using test::CaptureScope;
using test::CrosshairAt;
using test::CrosshairNear;
using test::EdgesOf;
using test::ScopeDrag;
using test::ScopeEdges;

qreal gScale = 0; // the device pixel ratio the dpi asks for

// The screen under the overlay: one colour, so that the crosshair's
// inverted pixels are plain to see.
constexpr uint32_t kBackgroundRgb = 0x2E5E7E;

class WineApp : public test::QtApp {
public:
    void SetUp() override {
        test::QtApp::SetUp();
        installed_ = std::make_unique<DesktopScope>(std::make_unique<Win32Desktop>());
        ReadScreenSize();
        background_ = std::make_unique<Target>(
            QStringList{"window", "0", "0", QString::number(ScreenWidth),
                        QString::number(ScreenHeight), QString::number(kBackgroundRgb, 16)});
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

void movePointerTo(QPoint p) {
    SetCursorPos(p.x(), p.y());
    waitFor([&] {
        POINT now{};
        return GetCursorPos(&now) && now.x == p.x() && now.y == p.y();
    });
}

void sendMouseFlags(DWORD flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    SendInput(1, &in, sizeof in);
}

// Between them the columns and rows cover every residue modulo 2 and 3.
const ScopeDrag kDrags[] = {
    {"across", {301, 261}, {343, 305}},
    {"click", {502, 400}, {502, 400}},
    {"down_right", {600, 600}, {603, 602}},
    {"up_left", {302, 263}, {41, 37}},
};

class Win32Overlay : public ::testing::TestWithParam<ScopeDrag> {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        frame = new TfrmDefine;
        (new QVBoxLayout(window.get()))->addWidget(frame);
        window->show();
        ASSERT_TRUE(waitFor([&] { return window->windowHandle()->isExposed(); }));
    }

    std::unique_ptr<QWidget> window;
    TfrmDefine* frame = nullptr;
};

TEST_P(Win32Overlay, CrosshairAndEdgesAreThePointersDevicePixels) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), gScale);
    const QPoint at = GetParam().press, to = GetParam().release;
    EXPECT_TRUE(CaptureScope(*frame, [&](TfmCopy& overlay) {
        movePointerTo(at);
        // Within a pixel once the overlay has had the move, exact if right.
        ASSERT_TRUE(waitFor([&] {
            return std::abs(overlay.FCrossX - at.x()) <= 1 &&
                   std::abs(overlay.FCrossY - at.y()) <= 1;
        })) << "the crosshair did not follow the pointer";
        EXPECT_EQ(overlay.FCrossX, at.x());
        EXPECT_EQ(overlay.FCrossY, at.y());
        EXPECT_TRUE(
            waitFor([&] { return CrosshairNear(at, kBackgroundRgb) == CrosshairAt(at); }, 5000))
            << CrosshairNear(at, kBackgroundRgb);
        sendMouseFlags(MOUSEEVENTF_LEFTDOWN);
        movePointerTo(to);
        sendMouseFlags(MOUSEEVENTF_LEFTUP);
    }));
    EXPECT_EQ(ScopeEdges(*frame), EdgesOf(GetParam()));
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
