// Where the portal's streams lie on the screen and how screen points map to
// stream pixels, and back through the device grid over the stream's box (as
// the pointer's place from the metadata is read): positions (also negative
// and out of order), scaled monitors (stream pixels finer than the logical
// size), streams without position (KDE 5.27) and sizes known only from the
// negotiated format.
#include "platform/portal/StreamLayout.h"
#include "platform/screen/DeviceGrid.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace huetap {
namespace {

struct Pixels {
    size_t stream;
    int32_t width, height;
};

struct Probe {
    ScreenPoint screen;
    std::optional<StreamPoint> stream; // none: off every stream
};

struct LayoutCase {
    const char* name;
    std::vector<PortalStream> streams;
    std::vector<Pixels> pixels; // negotiated sizes
    int32_t width, height;      // of the layout
    std::vector<Probe> probes;
};

std::ostream& operator<<(std::ostream& os, const LayoutCase& c) {
    return os << c.name;
}

class StreamLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(StreamLayoutTest, MapsScreenPointsToStreamPixelsAndBack) {
    const LayoutCase& c = GetParam();
    StreamLayout layout(c.streams);
    for (const Pixels& p : c.pixels)
        layout.setPixelSize(p.stream, p.width, p.height);
    EXPECT_EQ(layout.width(), c.width);
    EXPECT_EQ(layout.height(), c.height);
    for (const Probe& probe : c.probes) {
        const auto at = layout.toStream(probe.screen.x, probe.screen.y);
        EXPECT_EQ(at, probe.stream) << probe.screen.x << "," << probe.screen.y;
        if (at) { // the stream pixel's own screen point is the one asked
            OutputPixels box;
            box.screen = layout.box(at->stream);
            box.width = layout.pixelWidth(at->stream);
            box.height = layout.pixelHeight(at->stream);
            EXPECT_EQ(box.toScreen(at->x, at->y), probe.screen)
                << probe.screen.x << "," << probe.screen.y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, StreamLayoutTest,
    ::testing::Values(
        LayoutCase{.name = "one_monitor",
                   .streams = {{.node = 7, .hasPosition = true, .width = 1920, .height = 1080}},
                   .pixels = {{0, 1920, 1080}},
                   .width = 1920,
                   .height = 1080,
                   .probes = {{{0, 0}, StreamPoint{0, 0, 0}},
                              {{1919, 1079}, StreamPoint{0, 1919, 1079}},
                              {{1920, 5}, std::nullopt},
                              {{-1, 5}, std::nullopt}}},
        // GNOME gave the second monitor's stream first (measured).
        LayoutCase{
            .name = "two_monitors_out_of_order",
            .streams =
                {{.node = 50, .hasPosition = true, .x = 1920, .y = 0, .width = 1280, .height = 720},
                 {.node = 51, .hasPosition = true, .width = 1920, .height = 1080}},
            .pixels = {{0, 1280, 720}, {1, 1920, 1080}},
            .width = 3200,
            .height = 1080,
            .probes = {{{2259, 139}, StreamPoint{0, 339, 139}},
                       {{300, 200}, StreamPoint{1, 300, 200}},
                       {{2000, 900}, std::nullopt}}}, // below the smaller monitor
        // Logical layout at scale 2: 1280x720 logical, 2560x1440 stream pixels.
        LayoutCase{.name = "scale_two",
                   .streams = {{.node = 9, .hasPosition = true, .width = 1280, .height = 720}},
                   .pixels = {{0, 2560, 1440}},
                   .width = 1280,
                   .height = 720,
                   .probes = {{{150, 100}, StreamPoint{0, 301, 201}},
                              {{0, 0}, StreamPoint{0, 1, 1}},
                              {{1279, 719}, StreamPoint{0, 2559, 1439}}}},
        LayoutCase{.name = "fractional_scale",
                   .streams = {{.node = 9, .hasPosition = true, .width = 1536, .height = 864}},
                   .pixels = {{0, 1920, 1080}},
                   .width = 1536,
                   .height = 864,
                   .probes = {{{4, 4}, StreamPoint{0, 5, 5}},
                              {{1535, 863}, StreamPoint{0, 1919, 1079}},
                              {{1000, 500}, StreamPoint{0, 1250, 625}}}},
        // A monitor left of the primary one: the layout starts at its edge.
        LayoutCase{.name = "negative_position",
                   .streams = {{.node = 1, .hasPosition = true, .width = 1920, .height = 1080},
                               {.node = 2,
                                .hasPosition = true,
                                .x = -1280,
                                .y = 100,
                                .width = 1280,
                                .height = 1024}},
                   .pixels = {{0, 1920, 1080}, {1, 1280, 1024}},
                   .width = 3200,
                   .height = 1124,
                   .probes = {{{0, 100}, StreamPoint{1, 0, 0}},
                              {{1280, 0}, StreamPoint{0, 0, 0}},
                              {{0, 0}, std::nullopt}}},
        // KDE 5.27 gives neither position nor size: side by side, in the
        // order given, as large as the negotiated format.
        LayoutCase{
            .name = "no_position_no_size",
            .streams = {{.node = 3}, {.node = 4}},
            .pixels = {{0, 1920, 1080}, {1, 1280, 720}},
            .width = 3200,
            .height = 1080,
            .probes = {{{1920, 0}, StreamPoint{1, 0, 0}}, {{1919, 0}, StreamPoint{0, 1919, 0}}}},
        // Before the format is known, a stream without size covers nothing.
        LayoutCase{.name = "size_not_yet_known",
                   .streams = {{.node = 3}},
                   .pixels = {},
                   .width = 0,
                   .height = 0,
                   .probes = {{{0, 0}, std::nullopt}}}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace huetap
