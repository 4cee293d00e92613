// The search and the click of the wlroots desktop over a table of output
// layouts on one headless sway: scaled, fractional, rotated, a scale-2
// output beside a scale-1 one on either side, and an output added and
// removed while the desktop is open. In each, a full-screen test client on
// one output shows a square of a colour found nowhere else; the colour
// search finds its first pixel at the logical point the square starts at,
// and a click there arrives at the square's first pixel and nowhere else.
//   wayland_layouts   (under with-sway.sh)
#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include "WaylandTestClient.h"
#include "platform/wayland/WaylandDesktop.h"
#include "search/BitmapData.h"
#include "search/uFunction.h"
#include "support/Wait.h"

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace huetap {
namespace {

using test::waitFor;
using test::WaylandTestClient;

const char* const kTargetText = "$002A5FB4"; // 0xB45F2A as $00BBGGRR

bool sway(const std::string& command) {
    return QProcess::execute(QStringLiteral("swaymsg"), {"-q", QString::fromStdString(command)}) ==
           0;
}

struct LayoutCase {
    const char* name;
    std::string first, second; // output settings of HEADLESS-1 and HEADLESS-2
    const char* output;        // where the client goes
    int outputIndex;           // its wl_output among the client's
    ScreenPoint square;        // in the client's surface
    ScreenPoint origin;        // the output's top-left corner in screen coordinates
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

// Both outputs are set in every row: headless sway 1.7 fails to commit an
// output's disabling, so none can be taken away (its "unplug" came later).
class LayoutsOnSway : public ::testing::TestWithParam<LayoutCase> {
protected:
    static void SetUpTestSuite() {
        std::string error;
        desktop_ = openWaylandDesktop(error).release();
        ASSERT_TRUE(desktop_) << error;
        scope_ = new DesktopScope(std::unique_ptr<Desktop>(desktop_));
        ASSERT_TRUE(sway("create_output")); // HEADLESS-2
    }
    static void TearDownTestSuite() {
        delete scope_;
        scope_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(scope_); }

    static ScreenPoint find() {
        ReadScreenSize();
        ScreenPoint p{-1, -1};
        FindColorPoint(kTargetText, 0, 0, ScreenWidth, ScreenHeight, 100, p);
        return p;
    }

    // The client on the case's output, the square found where it starts,
    // then a click there that arrives at the square's first pixel.
    void clickTheSquare(const LayoutCase& c, ScreenPoint origin) {
        const QString x = QString::number(c.square.x), y = QString::number(c.square.y);
        WaylandTestClient client(c.output,
                                 {"--output", QString::number(c.outputIndex), "--hide-cursor",
                                  "--fill", "30C050", "--square", x, y, "40", "30", "B45F2A"});
        ASSERT_TRUE(client.ready());
        const ScreenPoint want{origin.x + c.square.x, origin.y + c.square.y};
        ScreenPoint found;
        EXPECT_TRUE(waitFor([&] { return (found = find()) == want; }))
            << "found at " << found.x << "," << found.y << ", want " << want.x << "," << want.y;
        const std::string at = " " + std::to_string(c.square.x) + " " + std::to_string(c.square.y);
        std::string seen;
        for (int attempt = 0; attempt < 20 && seen.empty(); ++attempt) {
            ASSERT_TRUE(desktop_->setCursorPos(found.x, found.y));
            seen = client.waitForLine({"enter", "motion"}, 250);
            if (!seen.empty() && seen.substr(seen.find(' ')) != at)
                seen.clear(); // an earlier position
        }
        ASSERT_FALSE(seen.empty()) << "the pointer never reached" << at;
        ASSERT_TRUE(desktop_->mouseEvent(kMouseLeftDown, found.x, found.y));
        ASSERT_TRUE(desktop_->mouseEvent(kMouseLeftUp, found.x, found.y));
        EXPECT_EQ(client.waitForLine({"button", "motion"}), "button 272 1");
        EXPECT_EQ(client.waitForLine({"button", "motion"}), "button 272 0");
    }

    // Both outputs upright at scale 1 side by side, and a client on the first
    // whose square's first pixel is `square`.
    static std::unique_ptr<WaylandTestClient> squareOnTheFirstOfTwo(ScreenPoint square) {
        EXPECT_TRUE(sway("output HEADLESS-1 scale 1 transform normal position 0 0"));
        EXPECT_TRUE(sway("output HEADLESS-2 scale 1 transform normal position 1920 0"));
        return std::make_unique<WaylandTestClient>(
            "HEADLESS-1", QStringList{"--output", "0", "--hide-cursor", "--fill", "30C050",
                                      "--square", QString::number(square.x),
                                      QString::number(square.y), "40", "30", "B45F2A"});
    }

    static Desktop* desktop_;
    static DesktopScope* scope_;
};

Desktop* LayoutsOnSway::desktop_ = nullptr;
DesktopScope* LayoutsOnSway::scope_ = nullptr;

TEST_P(LayoutsOnSway, ClicksTheFirstPixelOfTheSquare) {
    const LayoutCase& c = GetParam();
    ASSERT_TRUE(sway("output HEADLESS-1 " + c.first));
    ASSERT_TRUE(sway("output HEADLESS-2 " + c.second));
    clickTheSquare(c, c.origin);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutsOnSway,
    ::testing::Values(LayoutCase{.name = "scale_2",
                                 .first = "scale 2 transform normal position 0 0",
                                 .second = "scale 1 transform normal position 960 0",
                                 .output = "HEADLESS-1",
                                 .outputIndex = 0,
                                 .square = {300, 200},
                                 .origin = {0, 0}},
                      LayoutCase{.name = "scale_1_5",
                                 .first = "scale 1.5 transform normal position 0 0",
                                 .second = "scale 1 transform normal position 1280 0",
                                 .output = "HEADLESS-1",
                                 .outputIndex = 0,
                                 .square = {301, 201},
                                 .origin = {0, 0}},
                      LayoutCase{.name = "rotated_90",
                                 .first = "scale 1 transform 90 position 0 0",
                                 .second = "scale 1 transform normal position 1080 0",
                                 .output = "HEADLESS-1",
                                 .outputIndex = 0,
                                 .square = {100, 900},
                                 .origin = {0, 0}},
                      LayoutCase{.name = "flipped_270_scale_2",
                                 .first = "scale 2 transform flipped-270 position 0 0",
                                 .second = "scale 1 transform normal position 540 0",
                                 .output = "HEADLESS-1",
                                 .outputIndex = 0,
                                 .square = {37, 411},
                                 .origin = {0, 0}},
                      LayoutCase{.name = "scale_2_left_of_scale_1",
                                 .first = "scale 2 transform normal position 0 0",
                                 .second = "scale 1 transform normal position 960 0",
                                 .output = "HEADLESS-2",
                                 .outputIndex = 1,
                                 .square = {50, 60},
                                 .origin = {960, 0}},
                      LayoutCase{.name = "scale_1_left_of_scale_2",
                                 .first = "scale 1 transform normal position 0 0",
                                 .second = "scale 2 transform normal position 1920 100",
                                 .output = "HEADLESS-2",
                                 .outputIndex = 1,
                                 .square = {30, 40},
                                 .origin = {1920, 100}},
                      LayoutCase{.name = "scale_1_right_of_and_below_scale_2",
                                 .first = "scale 1 transform normal position 0 0",
                                 .second = "scale 2 transform normal position -960 -200",
                                 .output = "HEADLESS-1",
                                 .outputIndex = 0,
                                 .square = {10, 10},
                                 .origin = {960, 200}}),
    [](const auto& row) { return std::string(row.param.name); });

// Screen coordinates start at the layout's top-left corner: an output that
// comes left of the first moves them, and so does its move, rescale and turn
// while the desktop is open.
TEST_F(LayoutsOnSway, OutputAddedMovedRescaledAndTurnedWhileOpen) {
    const ScreenPoint square{120, 80};
    const auto client = squareOnTheFirstOfTwo(square);
    ASSERT_TRUE(client->ready());
    EXPECT_TRUE(waitFor([&] { return find() == square; }));
    const struct {
        const char* settings; // of the new output
        int32_t shift;        // of the first output in screen coordinates
    } steps[] = {{"scale 1 position -1920 0", 1920},
                 {"scale 2 position -960 0", 960},
                 {"scale 2 transform 90 position -540 0", 540},
                 {"scale 1 transform normal position 3840 0", 0}};
    ASSERT_TRUE(sway("create_output")); // HEADLESS-3
    for (const auto& step : steps) {
        ASSERT_TRUE(sway(std::string("output HEADLESS-3 ") + step.settings));
        const auto moved = [&] { return find() == ScreenPoint{step.shift + square.x, square.y}; };
        EXPECT_TRUE(waitFor(moved)) << step.settings;
    }
}

// A point found on a frame of the layout before a change may show anything
// now: the pointer is not moved there and no button goes out, until a search
// on the new layout finds it again.
TEST_F(LayoutsOnSway, APointFoundBeforeALayoutChangeIsNotClicked) {
    const ScreenPoint square{200, 150};
    const auto client = squareOnTheFirstOfTwo(square);
    ASSERT_TRUE(client->ready());
    ASSERT_TRUE(waitFor([&] { return find() == square; }));
    // Below the others, whatever earlier tests added: the layout grows.
    const int32_t before = desktop_->screenHeight();
    ASSERT_TRUE(sway("output HEADLESS-2 position 1920 2000"));
    for (std::string l; !(l = client->waitForLine({""}, 500)).empty();)
        std::fprintf(stderr, "BEFORE %s\n", l.c_str());
    ASSERT_TRUE(waitFor([&] { return desktop_->screenHeight() != before; }));
    EXPECT_FALSE(desktop_->setCursorPos(square.x, square.y));
    EXPECT_FALSE(desktop_->mouseEvent(kMouseLeftDown, square.x, square.y));
    EXPECT_FALSE(desktop_->mouseEvent(kMouseLeftUp, square.x, square.y));
    EXPECT_EQ(client->waitForLine({"button"}, 500), "");
    EXPECT_EQ(find(), square);
    EXPECT_TRUE(desktop_->setCursorPos(square.x, square.y));
}

// A button held down (a "Button Down" run) is let go of after a layout
// change too, as when the run ends after a tick whose point went stale: sway
// gives the pointer back to the window below only then (kept down, the
// button would take every click of the user). A new press is refused, and
// a click found anew arrives whole.
TEST_F(LayoutsOnSway, AHeldButtonIsLetGoOfAfterALayoutChange) {
    const ScreenPoint square{160, 110};
    const auto client = squareOnTheFirstOfTwo(square);
    ASSERT_TRUE(client->ready());
    ASSERT_TRUE(waitFor([&] { return find() == square; }));
    std::string seen;
    for (int attempt = 0; attempt < 20 && seen.empty(); ++attempt) {
        ASSERT_TRUE(desktop_->setCursorPos(square.x, square.y));
        seen = client->waitForLine({"enter", "motion"}, 250);
    }
    ASSERT_FALSE(seen.empty()) << "the pointer never reached the square";
    ASSERT_TRUE(desktop_->mouseEvent(kMouseLeftDown, square.x, square.y));
    ASSERT_EQ(client->waitForLine({"button"}), "button 272 1");

    ASSERT_EQ(find(), square);
    const int32_t before = desktop_->screenHeight();
    ASSERT_TRUE(sway("output HEADLESS-2 position 1920 2000"));
    ASSERT_TRUE(waitFor([&] { return desktop_->screenHeight() != before; }));
    EXPECT_FALSE(desktop_->setCursorPos(square.x, square.y));
    EXPECT_FALSE(desktop_->mouseEvent(kMouseRightDown, square.x, square.y));
    EXPECT_TRUE(desktop_->mouseEvent(kMouseLeftUp, square.x, square.y));
    EXPECT_EQ(client->waitForLine({"enter", "button"}), "enter 160 110");

    ASSERT_EQ(find(), square);
    ASSERT_TRUE(desktop_->setCursorPos(square.x, square.y));
    ASSERT_TRUE(desktop_->mouseEvent(kMouseLeftDown, square.x, square.y));
    ASSERT_TRUE(desktop_->mouseEvent(kMouseLeftUp, square.x, square.y));
    EXPECT_EQ(client->waitForLine({"button"}), "button 272 1");
    EXPECT_EQ(client->waitForLine({"button"}), "button 272 0");
}

} // namespace
} // namespace huetap
