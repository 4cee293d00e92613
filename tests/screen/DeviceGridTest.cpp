// The device-resolution grid behind the Wayland and portal searches, through the colour
// search of a fake desktop that lends what the grid lends: over a table of
// layouts (scales 1 to 3 and fractional ones, the eight transforms, mixed
// scales side by side, odd positions and gaps), the target's one device
// pixel is found at the screen point that contains its centre, a scope that
// holds only that point finds it, a scope that stops just short does not,
// and no output's pixels cover its neighbour's.
#include <gtest/gtest.h>

#include "platform/fake/FakeDesktop.h"
#include "platform/screen/DeviceGrid.h"
#include "search/BitmapData.h"
#include "search/uFunction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace huetap {
namespace {

// Each GridCase is painted as upright pictures, one plain fill per output with a single target
// pixel, turned the way the output is transformed and written into padded byte buffers.
// OutputsDesktop passes descriptions of those buffers to DeviceGrid::lendScreen whenever a capture
// is asked for, and FindColorPoint searches what comes back. The expected point is worked out
// separately by reference(), from the layout numbers alone, so the grid is not checked against its
// own arithmetic. SetUp has to install the fake desktop before the screen size is read, and the
// buffers have to outlive that desktop because it only holds pointers into them.
constexpr uint32_t kTarget = 0xB45F2A; // 0xRRGGBB

// The device size stays that of the upright picture even for a quarter turn: 72 x 96 with
// transform 3 is handed out as a buffer 96 wide and 72 high. The ratio dw / w is the scale, so 96
// over 64 gives 1.5.
struct Out {
    int32_t x, y, w, h; // in screen coordinates
    int32_t dw, dh;     // the upright picture in device pixels
    int32_t transform;  // wl_output_transform
};

// target indexes outputs, u must be below that output's dw and v below its dh; nothing checks
// this. Keep the resulting screen point off row 0 and column 0, or the scopes left of it and above
// it in the first test become empty and prove nothing.
struct GridCase {
    const char* name;
    std::vector<Out> outputs;
    size_t target; // the output that shows the target
    int32_t u, v;  // its device pixel, upright
};

// Gives each output a colour of its own, so a hit tells which output it came from: 0x203040 for
// output 0, 0x304050 for output 1, 0x405060 for output 2. None of these equals kTarget.
uint32_t fillOf(size_t output) { // 0xRRGGBB
    return 0x203040u + 0x101010u * static_cast<uint32_t>(output);
}

// Swaps red and blue for the search text: 0xB45F2A becomes "$002A5FB4". The shifts bind tighter
// than the masks, and the last one is unmasked, so rgb must stay within 24 bits to keep two digits
// there.
std::string colourText(uint32_t rgb) { // $00BBGGRR
    char text[16];
    std::snprintf(text, sizeof text, "$00%02X%02X%02X", rgb & 0xFF, rgb >> 8 & 0xFF, rgb >> 16);
    return text;
}

// An upright picture (width x height, top row first) turned as a compositor
// hands out an output of that transform: mirrored first when flipped, then
// turned a quarter counter-clockwise per step.
using Picture = std::vector<std::vector<uint32_t>>; // [row][column]

// The right-hand column, read downwards, becomes the top row, and width and height change places.
// A single row A B turns into B above A. The picture needs at least one row, since the width is
// read from p[0].
Picture quarterCounterClockwise(const Picture& p) {
    const size_t h = p.size(), w = p[0].size();
    Picture r(w, std::vector<uint32_t>(h));
    for (size_t y = 0; y < w; ++y)
        for (size_t x = 0; x < h; ++x)
            r[y][x] = p[x][w - 1 - y];
    return r;
}

// Takes transforms 0 to 7. A value of 5 mirrors each row and then turns once, 7 mirrors and turns
// three times, and 4 only mirrors because 4 % 4 leaves no turns.
Picture asCopied(Picture p, int32_t transform) {
    if (transform >= 4)
        for (auto& row : p)
            std::reverse(row.begin(), row.end());
    for (int32_t i = 0; i < transform % 4; ++i)
        p = quarterCounterClockwise(p);
    return p;
}

// Scales the centre of the device pixel down to screen units and rounds down, then adds the
// output's corner. At scale 1.5, u = 31 gives 31.5 * 64 / 96 = 21 exactly, so a centre on the
// border between two points belongs to the right-hand one; v = 20 gives 13.67 and so row 13.
ScreenPoint reference(const GridCase& c) {
    const Out& o = c.outputs[c.target];
    return {o.x + static_cast<int32_t>(std::floor((c.u + 0.5) * o.w / o.dw)),
            o.y + static_cast<int32_t>(std::floor((c.v + 0.5) * o.h / o.dh))};
}

// A fake desktop whose captures lend what the grid lends over the outputs.
class OutputsDesktop : public FakeDesktop {
public:
    OutputsDesktop(int32_t w, int32_t h, std::vector<OutputPixels> outputs)
        : FakeDesktop(w, h), outputs_(std::move(outputs)) {}
    bool lendsPixels() override { return true; }
    CaptureResult captureOnScreen(int32_t left, int32_t top, int32_t width, int32_t height,
                                  ScreenPixels& pixels) override {
        // Cleared first, so a rectangle wholly off the screen returns Ok with nothing lent and no
        // pixels left over from an earlier capture.
        pixels = {};
        const int32_t x0 = std::max(left, 0), y0 = std::max(top, 0);
        // Right and bottom ends are exclusive. A request from -5 with width 10 is cut to columns 0
        // to 4, so the grid is only asked for points on the screen.
        const int32_t x1 = std::min(left + width, screenWidth());
        const int32_t y1 = std::min(top + height, screenHeight());
        if (x1 > x0 && y1 > y0)
            DeviceGrid::lendScreen(outputs_, {x0, y0, x1 - x0, y1 - y0}, scratch_, pixels);
        return CaptureResult::Ok;
    }

private:
    std::vector<OutputPixels> outputs_;
    // A member rather than a local of captureOnScreen, since a buffer local to that call would be
    // gone by the time the caller reads what was lent.
    std::vector<uint32_t> scratch_;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GridCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const GridCase& c, std::ostream* os) {
    *os << c.name;
}

class DeviceGridTest : public ::testing::TestWithParam<GridCase> {
protected:
    void SetUp() override {
        const GridCase& c = GetParam();
        // The screen reaches from the origin to the farthest right and bottom edges. With outputs
        // at (0, 40) sized 64 x 48 and at (70, 0) sized 32 x 32 it is 102 x 88, including points
        // that no output covers.
        int32_t w = 0, h = 0;
        for (size_t i = 0; i < c.outputs.size(); ++i) {
            const Out& o = c.outputs[i];
            w = std::max(w, o.x + o.w);
            h = std::max(h, o.y + o.h);
            Picture upright(o.dh, std::vector<uint32_t>(o.dw, fillOf(i)));
            // Painted before the turn, so u and v mean the same place whatever the transform.
            if (i == c.target)
                upright[c.v][c.u] = kTarget;
            const Picture copied = asCopied(upright, o.transform);
            // Rows with a few bytes of fill after them, as a compositor's stride may have.
            const int32_t bw = static_cast<int32_t>(copied[0].size());
            const int32_t bh = static_cast<int32_t>(copied.size());
            const ptrdiff_t stride = 4 * bw + 12;
            // The 0xEE filling matches neither the target nor any output's fill, so padding read
            // as pixels cannot pass for a hit.
            auto& bytes = buffers_.emplace_back(static_cast<size_t>(stride) * bh, uint8_t{0xEE});
            for (int32_t y = 0; y < bh; ++y)
                for (int32_t x = 0; x < bw; ++x) {
                    uint8_t* p = &bytes[y * stride + 4 * x];
                    const uint32_t rgb = copied[y][x];
                    // Bytes run blue, green, red, then a fourth that holds no colour. It is set to
                    // 0x77 while the searched text has 00 there, so a match that took it into
                    // account would fail.
                    p[0] = rgb & 0xFF, p[1] = rgb >> 8 & 0xFF, p[2] = rgb >> 16, p[3] = 0x77;
                }
            outputs_.push_back({.screen = {o.x, o.y, o.w, o.h},
                                .transform = o.transform,
                                .width = bw,
                                .height = bh,
                                .top = bytes.data(),
                                .stride = stride});
        }
        // The desktop gets its own copy of the descriptions, but their top pointers still lead
        // into buffers_.
        scope_.emplace(std::make_unique<OutputsDesktop>(w, h, outputs_));
        // Comes after the scope is in place, so that the size read is the fake desktop's; the
        // tests pass ScreenWidth and ScreenHeight as scope ends.
        ReadScreenSize();
    }
    void TearDown() override { scope_.reset(); }

    // right and bottom are exclusive, as the one-pixel scope in the first test relies on. The
    // tests expect (-1, -1) when nothing is found.
    ScreenPoint find(uint32_t rgb, int32_t left, int32_t top, int32_t right, int32_t bottom) {
        ScreenPoint p;
        FindColorPoint(colourText(rgb), left, top, right, bottom, 100, p);
        return p;
    }

    // Growing the outer vector moves the inner ones without moving their bytes, so top pointers
    // taken for earlier outputs stay valid. Resizing an inner vector after SetUp would break them.
    // Declared before scope_, it is also destroyed after it.
    std::vector<std::vector<uint8_t>> buffers_;
    std::vector<OutputPixels> outputs_;
    std::optional<DesktopScope> scope_;
};

TEST_P(DeviceGridTest, FindsTheTargetDevicePixelAtTheScreenPointThatHoldsIt) {
    const ScreenPoint want = reference(GetParam());
    EXPECT_EQ(find(kTarget, 0, 0, ScreenWidth, ScreenHeight), want);
    EXPECT_EQ(find(kTarget, want.x, want.y, want.x + 1, want.y + 1), want) << "a one-pixel scope";
    // want.x is the first column left out, so a target placed even one point too far left would be
    // found here and fail the test.
    EXPECT_EQ(find(kTarget, 0, 0, want.x, ScreenHeight), (ScreenPoint{-1, -1})) << "left of it";
    EXPECT_EQ(find(kTarget, 0, 0, ScreenWidth, want.y), (ScreenPoint{-1, -1})) << "above it";
}

TEST_P(DeviceGridTest, EveryOutputShowsItsOwnPixelsFromItsCorner) {
    const GridCase& c = GetParam();
    for (size_t i = 0; i < c.outputs.size(); ++i) {
        const Out& o = c.outputs[i];
        // The corner is both the topmost and the leftmost point of the output, so it is the first
        // hit in a row-by-row scan. An earlier hit would mean that this output's pixels spill over
        // its edge, a later one that its corner is covered or shifted.
        EXPECT_EQ(find(fillOf(i), 0, 0, ScreenWidth, ScreenHeight), (ScreenPoint{o.x, o.y}))
            << "output " << i;
        // With the output itself as the scope, the search begins at its corner instead of the
        // screen's, which checks captures that start at an offset such as (33, 3).
        EXPECT_EQ(find(fillOf(i), o.x, o.y, o.x + o.w, o.y + o.h), (ScreenPoint{o.x, o.y}))
            << "output " << i << " as the scope";
    }
}

// Outputs as {x, y, w, h, device w, device h, transform}.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DeviceGridTest,
    ::testing::Values(GridCase{.name = "scale_1",
                               .outputs = {{0, 0, 64, 48, 64, 48, 0}},
                               .target = 0,
                               .u = 10,
                               .v = 7},
                      GridCase{.name = "scale_2",
                               .outputs = {{0, 0, 64, 48, 128, 96, 0}},
                               .target = 0,
                               .u = 21,
                               .v = 15},
                      GridCase{.name = "scale_1_5",
                               .outputs = {{0, 0, 64, 48, 96, 72, 0}},
                               .target = 0,
                               .u = 31,
                               .v = 20},
                      GridCase{.name = "scale_1_25",
                               .outputs = {{0, 0, 64, 48, 80, 60, 0}},
                               .target = 0,
                               .u = 7,
                               .v = 9},
                      GridCase{.name = "scale_3",
                               .outputs = {{0, 0, 40, 30, 120, 90, 0}},
                               .target = 0,
                               .u = 59,
                               .v = 44},
                      GridCase{.name = "rotated_90",
                               .outputs = {{0, 0, 48, 64, 48, 64, 1}},
                               .target = 0,
                               .u = 5,
                               .v = 40},
                      GridCase{.name = "rotated_180_scale_2",
                               .outputs = {{0, 0, 64, 48, 128, 96, 2}},
                               .target = 0,
                               .u = 100,
                               .v = 3},
                      GridCase{.name = "rotated_270_scale_1_5",
                               .outputs = {{0, 0, 48, 64, 72, 96, 3}},
                               .target = 0,
                               .u = 13,
                               .v = 77},
                      GridCase{.name = "flipped",
                               .outputs = {{0, 0, 64, 48, 64, 48, 4}},
                               .target = 0,
                               .u = 3,
                               .v = 30},
                      GridCase{.name = "flipped_90_scale_2",
                               .outputs = {{0, 0, 48, 64, 96, 128, 5}},
                               .target = 0,
                               .u = 90,
                               .v = 11},
                      GridCase{.name = "flipped_180",
                               .outputs = {{0, 0, 64, 48, 64, 48, 6}},
                               .target = 0,
                               .u = 60,
                               .v = 2},
                      GridCase{.name = "flipped_270_scale_3",
                               .outputs = {{0, 0, 20, 30, 60, 90, 7}},
                               .target = 0,
                               .u = 31,
                               .v = 88},
                      GridCase{.name = "scale_2_left_of_scale_1_target_right",
                               .outputs = {{0, 0, 64, 48, 128, 96, 0}, {64, 0, 64, 48, 64, 48, 0}},
                               .target = 1,
                               .u = 3,
                               .v = 4},
                      GridCase{.name = "scale_2_left_of_scale_1_target_left",
                               .outputs = {{0, 0, 64, 48, 128, 96, 0}, {64, 0, 64, 48, 64, 48, 0}},
                               .target = 0,
                               .u = 127,
                               .v = 95},
                      GridCase{.name = "scale_1_left_of_scale_2",
                               .outputs = {{0, 0, 64, 48, 64, 48, 0}, {64, 0, 64, 48, 128, 96, 0}},
                               .target = 1,
                               .u = 9,
                               .v = 9},
                      GridCase{.name = "scale_1_5_below_rotated_scale_2_with_a_gap",
                               .outputs = {{0, 40, 64, 48, 96, 72, 0}, {70, 0, 32, 32, 64, 64, 1}},
                               .target = 0,
                               .u = 1,
                               .v = 1},
                      GridCase{.name = "scale_1_5_at_an_odd_position",
                               .outputs = {{0, 0, 33, 40, 33, 40, 0}, {33, 3, 64, 48, 96, 72, 0}},
                               .target = 1,
                               .u = 2,
                               .v = 5},
                      GridCase{.name = "three_scales_in_a_row",
                               .outputs = {{0, 0, 20, 20, 20, 20, 0},
                                           {20, 0, 20, 20, 30, 30, 0},
                                           {40, 0, 20, 20, 40, 40, 0}},
                               .target = 1,
                               .u = 29,
                               .v = 3}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace huetap
