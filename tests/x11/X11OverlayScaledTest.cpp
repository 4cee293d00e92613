// The scope overlay on a scaled screen, on a real X server with openbox,
// driven by xdotool: the crosshair stands on the device pixel under the
// pointer and the edges written are the device pixels of the press and the
// release. Qt hands the widgets whole logical pixels; a device pixel between
// two of them must not move to the next one. One scaling per run:
//   x11_overlay_scaled --scale=1.5 | --scale=2 | --xft-dpi=144
// on a screen of at least 1610x810, as scripts/with-xvfb.sh --size 1920x1080.

#include "support/Overlay.h"
#include "ui/uCopy.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "X11OverlayFixture.h"

#include <cstdlib>
#include <cstring>

namespace huetap::test {
namespace {

qreal gScale = 0; // the device pixel ratio the run is for

// Between them the columns and rows cover every residue modulo 2 and 3.
const ScopeDrag kDrags[] = {
    {"click_1501_701", {1501, 701}, {1501, 701}},
    {"click_1503_703", {1503, 703}, {1503, 703}},
    {"click_1600_800", {1600, 800}, {1600, 800}},
    {"down_right", {1200, 600}, {1207, 604}},
    {"up_left", {302, 263}, {41, 39}},
    {"across", {301, 261}, {343, 305}},
};

class X11OverlayScaled : public X11Overlay, public ::testing::WithParamInterface<ScopeDrag> {};

TEST_P(X11OverlayScaled, CrosshairAndEdgesAreThePointersDevicePixels) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), gScale);
    const QPoint at = GetParam().press, to = GetParam().release;
    Capture([&](TfmCopy& overlay) {
        xdotool(QStringLiteral("mousemove %1 %2").arg(at.x()).arg(at.y()));
        // Within a pixel once the overlay has had the move, exact if right.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::abs(overlay.FCrossX - at.x()) <= 1 &&
                       std::abs(overlay.FCrossY - at.y()) <= 1;
            },
            10000));
        EXPECT_EQ(overlay.FCrossX, at.x());
        EXPECT_EQ(overlay.FCrossY, at.y());
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return CrosshairNear(at, kDesktopBlue) == CrosshairAt(at);
        })) << CrosshairNear(at, kDesktopBlue).toStdString();
        xdotool(QStringLiteral("mousedown 1 mousemove %1 %2 mouseup 1").arg(to.x()).arg(to.y()));
    });
    EXPECT_EQ(Edges(), EdgesOf(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Drags, X11OverlayScaled, ::testing::ValuesIn(kDrags),
                         [](const auto& row) { return std::string(row.param.name); });

// What a user's session may have set, so that only this run's scaling holds.
void ClearQtScaling() {
    for (const char* name :
         {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
          "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI", "QT_FONT_DPI"})
        qunsetenv(name);
}

} // namespace
} // namespace huetap::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    using namespace huetap::test;
    ClearQtScaling();
    QString resources;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--scale=", 8) == 0) {
            qputenv("QT_SCALE_FACTOR", argv[i] + 8);
            gScale = std::atof(argv[i] + 8);
        } else if (std::strncmp(argv[i], "--xft-dpi=", 10) == 0) {
            resources = QStringLiteral("Xft.dpi: %1\n").arg(argv[i] + 10);
            gScale = std::atof(argv[i] + 10) / 96.0;
        }
    }
    if (gScale <= 0 && !GTEST_FLAG_GET(list_tests)) {
        std::fprintf(stderr, "usage: x11_overlay_scaled --scale=S | --xft-dpi=N [gtest options]\n");
        return 2;
    }
    RegisterEnvironment(new X11App(resources));
    return RUN_ALL_TESTS();
}
