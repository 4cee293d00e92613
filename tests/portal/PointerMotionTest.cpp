// The pointer motion each desktop takes, played on a model of the desktop:
// xdg-desktop-portal 1.16's check of absolute motions (inside the size it
// announced for some stream), then mutter's or KWin's placing of the point.
// Every target pixel must land on its own logical point, on GNOME's physical
// and logical layouts, on KDE and on KDE before 5.27.8 (relative to the last
// stream started); where no size is known nothing is sent. Also the match of
// the program's screens to KDE's streams.
#include "platform/portal/PointerMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace huetap {
namespace {

enum class Desktop { Mutter, Kwin, Kwin5275 };

struct Landed {
    double x, y;
};

// Where the moves leave the pointer, in global logical points; none where
// the portal refuses a motion.
std::optional<Landed> play(Desktop desktop, const std::vector<MotionStream>& streams,
                           const std::vector<PointerMove>& moves) {
    Landed at{-1, -1};
    for (const PointerMove& m : moves) {
        if (m.relative) {
            at = {at.x + m.x, at.y + m.y};
            continue;
        }
        bool accepted = false;
        for (const MotionStream& s : streams)
            accepted |= m.x >= 0 && m.x < s.portalWidth && m.y >= 0 && m.y < s.portalHeight;
        if (!accepted)
            return std::nullopt;
        const MotionStream* named = nullptr;
        for (const MotionStream& s : streams)
            if (s.node == m.node)
                named = &s;
        if (!named)
            return std::nullopt;
        if (desktop == Desktop::Mutter) // divides by the scale of a logical layout
            at = {named->logicalX + m.x * named->logicalWidth / named->pixelWidth,
                  named->logicalY + m.y * named->logicalHeight / named->pixelHeight};
        else {
            const MotionStream& from = desktop == Desktop::Kwin ? *named : streams.back();
            at = {from.logicalX + m.x, from.logicalY + m.y};
        }
    }
    return at;
}

struct Target {
    StreamPoint pixel;
    size_t moves; // 1: an absolute motion does; 2: and a relative one
};

struct MotionCase {
    const char* name;
    MotionRule rule;
    Desktop desktop;
    std::vector<MotionStream> streams;
    std::vector<Target> targets;
};

std::ostream& operator<<(std::ostream& os, const MotionCase& c) {
    return os << c.name;
}

class PointerMotionTest : public ::testing::TestWithParam<MotionCase> {};

TEST_P(PointerMotionTest, EveryTargetLandsOnItsLogicalPoint) {
    const MotionCase& c = GetParam();
    for (const Target& t : c.targets) {
        const MotionStream& s = c.streams[t.pixel.stream];
        const std::vector<PointerMove> moves = movesTo(c.rule, c.streams, t.pixel);
        EXPECT_EQ(moves.size(), t.moves) << t.pixel.x << "," << t.pixel.y;
        const std::optional<Landed> at = play(c.desktop, c.streams, moves);
        ASSERT_TRUE(at) << "refused: " << t.pixel.x << "," << t.pixel.y;
        EXPECT_NEAR(at->x,
                    s.logicalX + static_cast<double>(t.pixel.x) * s.logicalWidth / s.pixelWidth,
                    1e-6);
        EXPECT_NEAR(at->y,
                    s.logicalY + static_cast<double>(t.pixel.y) * s.logicalHeight / s.pixelHeight,
                    1e-6);
    }
}

// node, portal size, pixel size, logical geometry
MotionStream stream(uint32_t node, int32_t pw, int32_t ph, int32_t xw, int32_t xh, int32_t x,
                    int32_t y, int32_t w, int32_t h) {
    return {node, pw, ph, xw, xh, x, y, w, h};
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, PointerMotionTest,
    ::testing::Values(
        // Physical layout at scale 2: the portal's size is the pixels'.
        MotionCase{"gnome_physical_scale_two",
                   MotionRule::StreamPixels,
                   Desktop::Mutter,
                   {stream(7, 2560, 1440, 2560, 1440, 0, 0, 2560, 1440)},
                   {{{0, 601, 401}, 1}, {{0, 2559, 1439}, 1}}},
        // Logical layout at 200 %: the portal lets through the top-left
        // quarter of the pixels only.
        MotionCase{
            "gnome_logical_scale_two",
            MotionRule::StreamPixels,
            Desktop::Mutter,
            {stream(7, 1280, 720, 2560, 1440, 0, 0, 1280, 720)},
            {{{0, 601, 401}, 1}, {{0, 1801, 865}, 2}, {{0, 2559, 1439}, 2}, {{0, 1279, 1000}, 2}}},
        // Beside an unscaled monitor, whose size the portal also lets through.
        MotionCase{
            "gnome_logical_two_monitors",
            MotionRule::StreamPixels,
            Desktop::Mutter,
            {stream(7, 1280, 720, 2560, 1440, 1920, 0, 1280, 720),
             stream(8, 1920, 1080, 1920, 1080, 0, 0, 1920, 1080)},
            {{{0, 1801, 701}, 2}, {{0, 1001, 701}, 1}, {{0, 2001, 1001}, 2}, {{1, 1919, 1079}, 1}}},
        MotionCase{"kde_scale_two",
                   MotionRule::LogicalPoints,
                   Desktop::Kwin,
                   {stream(3, 2560, 1440, 2560, 1440, 0, 0, 1280, 720)},
                   {{{0, 601, 401}, 1}, {{0, 2559, 1439}, 1}}},
        MotionCase{"kde_scale_one_and_a_half",
                   MotionRule::LogicalPoints,
                   Desktop::Kwin,
                   {stream(3, 1920, 1080, 1920, 1080, 0, 0, 1280, 720),
                    stream(4, 2560, 1440, 2560, 1440, 1280, 0, 1707, 960)},
                   {{{0, 451, 301}, 1}, {{1, 451, 301}, 1}, {{1, 2559, 1439}, 1}}},
        // Before 5.27.8 every motion counts from the last stream's output:
        // left of it (refused by the portal as negative) a relative motion.
        MotionCase{"kde_5_27_5_last_stream_right",
                   MotionRule::FromLastStream,
                   Desktop::Kwin5275,
                   {stream(3, 1920, 1080, 1920, 1080, 0, 0, 1920, 1080),
                    stream(4, 2560, 1440, 2560, 1440, 1920, 0, 1280, 720)},
                   {{{0, 100, 100}, 2}, {{0, 1919, 1079}, 2}, {{1, 601, 401}, 1}}},
        MotionCase{"kde_5_27_5_last_stream_left",
                   MotionRule::FromLastStream,
                   Desktop::Kwin5275,
                   {stream(3, 1920, 1080, 1920, 1080, 1280, 0, 1920, 1080),
                    stream(4, 1280, 1024, 1280, 1024, 0, 0, 1280, 1024)},
                   {{{0, 100, 100}, 2}, {{1, 1279, 1023}, 1}}},
        // The same calls serve a fixed KDE: they name the last stream.
        MotionCase{"kde_fixed_from_last_stream",
                   MotionRule::FromLastStream,
                   Desktop::Kwin,
                   {stream(3, 1920, 1080, 1920, 1080, 0, 0, 1920, 1080),
                    stream(4, 2560, 1440, 2560, 1440, 1920, 0, 1280, 720)},
                   {{{0, 100, 100}, 2}, {{1, 601, 401}, 1}}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PointerMotion, NothingWhereNoSizeIsKnown) {
    const StreamPoint target{0, 10, 10};
    EXPECT_TRUE(movesTo(MotionRule::StreamPixels, {stream(7, 0, 0, 1920, 1080, 0, 0, 0, 0)}, target)
                    .empty());
    EXPECT_TRUE(movesTo(MotionRule::StreamPixels, {stream(7, 1920, 1080, 0, 0, 0, 0, 0, 0)}, target)
                    .empty());
    EXPECT_TRUE(
        movesTo(MotionRule::LogicalPoints, {stream(7, 1920, 1080, 1920, 1080, 0, 0, 0, 0)}, target)
            .empty());
    EXPECT_TRUE(movesTo(MotionRule::StreamPixels, {}, target).empty());
}

TEST(PointerMotion, KdeRuleFollowsKwinsVersion) {
    const char* head = "KWin Support Information:\n\nVersion\n=======\nKWin version: ";
    struct Row {
        const char* version;
        MotionRule rule;
    };
    for (const Row& row :
         {Row{"5.27.5", MotionRule::FromLastStream}, Row{"5.27.7", MotionRule::FromLastStream},
          Row{"5.26.90", MotionRule::FromLastStream}, Row{"5.27.8", MotionRule::LogicalPoints},
          Row{"5.27.11", MotionRule::LogicalPoints}, Row{"6.0.2", MotionRule::LogicalPoints},
          Row{"unknown", MotionRule::FromLastStream}})
        EXPECT_EQ(kdeMotionRule(std::string(head) + row.version + "\nQt Version: 5.15.8\n"),
                  row.rule)
            << row.version;
    EXPECT_EQ(kdeMotionRule("no version here"), MotionRule::FromLastStream);
}

struct OutputsCase {
    const char* name;
    std::vector<MotionStream> streams;
    std::vector<OutputGeometry> outputs;
    bool placed;
    std::vector<OutputGeometry> expected; // each stream's, in order
};

std::ostream& operator<<(std::ostream& os, const OutputsCase& c) {
    return os << c.name;
}

class PlaceOutputsTest : public ::testing::TestWithParam<OutputsCase> {};

TEST_P(PlaceOutputsTest, MatchesScreensToStreamsByPixelsThenShape) {
    const OutputsCase& c = GetParam();
    std::vector<MotionStream> streams = c.streams;
    ASSERT_EQ(placeOutputs(streams, c.outputs), c.placed);
    for (size_t i = 0; i < c.expected.size(); ++i) {
        const OutputGeometry& e = c.expected[i];
        EXPECT_EQ(streams[i].logicalX, e.x) << i;
        EXPECT_EQ(streams[i].logicalY, e.y) << i;
        EXPECT_EQ(streams[i].logicalWidth, e.width) << i;
        EXPECT_EQ(streams[i].logicalHeight, e.height) << i;
    }
    if (!c.placed) {
        for (const MotionStream& s : streams)
            EXPECT_EQ(s.logicalWidth, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, PlaceOutputsTest,
                         ::testing::Values(
                             // Two outputs of one size: taken in order.
                             OutputsCase{"same_sizes_in_order",
                                         {stream(3, 1920, 1080, 1920, 1080, 0, 0, 0, 0),
                                          stream(4, 1920, 1080, 1920, 1080, 0, 0, 0, 0)},
                                         {{0, 0, 1920, 1080, 1}, {1920, 0, 1920, 1080, 1}},
                                         true,
                                         {{0, 0, 1920, 1080, 1}, {1920, 0, 1920, 1080, 1}}},
                             // The scaled output listed first among the screens.
                             OutputsCase{"by_pixels",
                                         {stream(3, 1920, 1080, 1920, 1080, 0, 0, 0, 0),
                                          stream(4, 2560, 1440, 2560, 1440, 0, 0, 0, 0)},
                                         {{1920, 0, 1280, 720, 2}, {0, 0, 1920, 1080, 1}},
                                         true,
                                         {{0, 0, 1920, 1080, 1}, {1920, 0, 1280, 720, 2}}},
                             // 150 %: Qt rounds the scale up to 2; the shape decides.
                             OutputsCase{"fractional_by_shape",
                                         {stream(3, 2560, 1440, 2560, 1440, 0, 0, 0, 0)},
                                         {{0, 0, 1707, 960, 2}},
                                         true,
                                         {{0, 0, 1707, 960, 2}}},
                             OutputsCase{"a_stream_without_screen",
                                         {stream(3, 1920, 1080, 1920, 1080, 0, 0, 0, 0),
                                          stream(4, 1280, 1024, 1280, 1024, 0, 0, 0, 0)},
                                         {{0, 0, 1920, 1080, 1}},
                                         false,
                                         {}}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace huetap
