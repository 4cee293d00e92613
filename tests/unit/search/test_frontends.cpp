// FindColorPoint and FindImagePoint on a fake 1920 x 1080 screen.
#include "FakeScreen.h"
#include "SearchTestUtil.h"
#include "search/IntText.h"
#include "search/uFunction.h"

#include <climits>

namespace huetap {
namespace {

using FrontEnds = test::FakeScreen;

// One row of the table below. The scope takes in left and top but stops before right and bottom:
// with a scope of 100, 200 to 300, 400, pixels at x = 300 or y = 400 are not found. A want of (-1,
// -1) stands for no match.
struct ColorCase {
    const char* name;
    const char* text;
    std::vector<std::pair<int32_t, int32_t>> at; // screen points given the colour
    // Screen values carry red in the low byte, so a pixel set to 0x0000FF is what "clRed" finds.
    // Images use the opposite order, which is why the image tests go through SwapRB.
    uint32_t colour;                             // colour value put there
    int32_t left, top, right, bottom, similarity;
    ScreenPoint want;
};

// FrontEnds already is a fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second testing::Test base.
class ColorPoint : public FrontEnds, public testing::WithParamInterface<ColorCase> {};

// The capture paths a desktop may offer: a 24-bit buffer, or its own 4-byte
// pixels lent where they landed, rows packed or padded.
struct Path {
    const char* name;
    bool lends;
    int32_t rowPadding;
};
// The order matters: kBuffer, kLent and kLentPadded further down pick these entries by index.
constexpr Path kPaths[] = {{"buffer", false, 0}, {"lent", true, 0}, {"lent_padded", true, 12}};

// Paints the row's points once, then runs the same search over each capture path, so the paths
// have to agree on the answer.
TEST_P(ColorPoint, AnswersTheScreenPointOfTheFirstPixel) {
    const ColorCase c = GetParam();
    for (auto [x, y] : c.at)
        screen->setPixel(x, y, c.colour);
    for (const Path& path : kPaths) {
        SCOPED_TRACE(path.name);
        screen->lendPixels(path.lends, path.rowPadding);
        // The screen is shared by the three passes, so the count restarts for each; exactly one
        // capture per search is expected.
        screen->captureCount = 0;
        // No row wants (7, 7), so a search that left its output alone would fail the comparison.
        ScreenPoint p{7, 7};
        FindColorPoint(c.text, c.left, c.top, c.right, c.bottom, c.similarity, p);
        EXPECT_EQ(p, c.want) << p.x << "," << p.y;
        EXPECT_EQ(screen->captureCount, 1);
    }
}

// Rows run top to bottom before left to right: (290, 249) beats (120, 251). Similarity s allows
// each channel to differ by (100 - s) * 255 / 100, cut to a whole number: 95 gives 12, so 0x80
// accepts 0x8C and 0x74 but not 0x8D; 60 gives 102, or 0x66. The huge similarities check that the
// sum does not overflow into a usable tolerance. With right at or below left, left still counts:
// from 1000, the point at x = 900 is passed over for (1500, 300). Names become test names, so they
// must be unique.
INSTANTIATE_TEST_SUITE_P(
    Table, ColorPoint,
    testing::Values(
        ColorCase{"absent", "clRed", {}, 0, 0, 0, 1920, 1080, 100, {-1, -1}},
        ColorCase{"first_column",
                  "$00563412",
                  {{100, 207}},
                  0x563412,
                  100,
                  200,
                  300,
                  400,
                  100,
                  {100, 207}},
        ColorCase{"left_one_in_a_row",
                  "clBlack",
                  {{150, 250}, {120, 250}},
                  0,
                  100,
                  200,
                  300,
                  400,
                  100,
                  {120, 250}},
        ColorCase{"upper_row_further_right",
                  "clBlack",
                  {{120, 251}, {290, 249}},
                  0,
                  100,
                  200,
                  300,
                  400,
                  100,
                  {290, 249}},
        ColorCase{"outside_the_scope",
                  "clBlack",
                  {{99, 250}, {300, 250}, {150, 400}},
                  0,
                  100,
                  200,
                  300,
                  400,
                  100,
                  {-1, -1}},
        ColorCase{
            "red_is_pixel_FF0000", "clRed", {{5, 6}}, 0x0000FF, 0, 0, 1920, 1080, 100, {5, 6}},
        ColorCase{
            "identifier_case", "CLBLACK", {{1919, 1079}}, 0, 0, 0, 1920, 1080, 100, {1919, 1079}},
        ColorCase{"system_colour_as_white",
                  "$FFFFFFFF",
                  {{33, 44}},
                  0xFFFFFF,
                  0,
                  0,
                  1920,
                  1080,
                  100,
                  {33, 44}},
        ColorCase{"right_not_above_left",
                  "clBlack",
                  {{900, 10}, {1500, 300}},
                  0,
                  1000,
                  0,
                  0,
                  0,
                  100,
                  {1500, 300}},
        ColorCase{"similarity_95_within_12",
                  "$00808080",
                  {{10, 10}},
                  0x8C7474,
                  0,
                  0,
                  100,
                  100,
                  95,
                  {10, 10}},
        ColorCase{"similarity_95_not_13",
                  "$00808080",
                  {{10, 10}},
                  0x8D8080,
                  0,
                  0,
                  100,
                  100,
                  95,
                  {-1, -1}},
        ColorCase{"similarity_60_within_102",
                  "$00000000",
                  {{10, 10}},
                  0x666666,
                  0,
                  0,
                  100,
                  100,
                  60,
                  {10, 10}},
        ColorCase{"similarity_0_matches_all", "clBlack", {}, 0, 100, 200, 300, 400, 0, {100, 200}},
        ColorCase{"similarity_101_matches_none",
                  "clBlack",
                  {{150, 250}},
                  0,
                  100,
                  200,
                  300,
                  400,
                  101,
                  {-1, -1}},
        ColorCase{"far_off_similarity_matches_all",
                  "clBlack",
                  {},
                  0,
                  100,
                  200,
                  300,
                  400,
                  -1200000000,
                  {100, 200}},
        ColorCase{"far_off_similarity_matches_none",
                  "clBlack",
                  {{150, 250}},
                  0,
                  100,
                  200,
                  300,
                  400,
                  INT_MAX,
                  {-1, -1}},
        // Beyond the edge the pixels are undefined: the match lies before them.
        ColorCase{"past_the_right_edge_keeps_offsets",
                  "clBlack",
                  {{1919, 0}},
                  0,
                  1900,
                  0,
                  2000,
                  50,
                  100,
                  {1919, 0}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(FrontEnds, BadColourTextRaisesBeforeAnyCapture) {
    ScreenPoint p{3, 4};
    // The text starts with a known colour name, yet the whole of it has to be readable. The
    // conversion comes before the capture, so a bad text costs no capture and leaves the caller's
    // point as it was.
    try {
        FindColorPoint("clBlackish", 0, 0, 100, 100, 100, p);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'clBlackish' is not a valid integer value");
    }
    EXPECT_EQ(screen->captureCount, 0);
    EXPECT_EQ(p, (ScreenPoint{3, 4}));
}

TEST_F(FrontEnds, FailedCaptureAnswersNoPoint) {
    for (auto r : {CaptureResult::GrabFailed, CaptureResult::ExtractFailed}) {
        // Both paths are tried for each kind of failure, and the failure is set up anew before
        // each path's search.
        screen->lendPixels(true);
        ScreenPoint lent;
        screen->failCapture(r);
        FindColorPoint("$00F0F0F0", 0, 0, 10, 10, 100, lent);
        EXPECT_EQ(lent, (ScreenPoint{-1, -1}));
        screen->lendPixels(false);
        screen->failCapture(r);
        ScreenPoint p;
        FindColorPoint("$00F0F0F0", 0, 0, 10, 10, 100, p);
        EXPECT_EQ(p, (ScreenPoint{-1, -1}));
        // An empty image normally answers the scope's origin, here (0, 0). Getting (-1, -1) shows
        // that a failed capture takes precedence over that rule.
        TBDBitmapData empty;
        FindImagePoint(&empty, 0, 0, 10, 10, 100, p);
        EXPECT_EQ(p, (ScreenPoint{-1, -1}));
    }
}

// Holds an image and an answer point for the tests below; gtest builds a new fixture for each
// test, so nothing drawn in one carries over to the next.
class ImagePoint : public FrontEnds {
protected:
    // A 3 x 3 image of distinct colours drawn on the screen at (x, y).
    void draw(TBDBitmapData& picture, int32_t x, int32_t y) {
        // Nine different colours make an exact match possible only where the whole image was
        // drawn, not one pixel to the side.
        test::fill(picture, {{0x010203, 0x040506, 0x070809},
                             {0x0A0B0C, 0x0D0E0F, 0x101112},
                             {0x131415, 0x161718, 0x191A1B}});
        // The image keeps red in the high byte and the screen in the low one, so 0x010203 goes to
        // the screen as 0x030201.
        for (int32_t j = 0; j < 3; ++j)
            for (int32_t i = 0; i < 3; ++i)
                screen->setPixel(x + i, y + j, SwapRB(picture.Pixel(i, j)));
    }
    TBDBitmapData img;
    ScreenPoint p;
};

TEST_F(ImagePoint, AnswersTheCentreOfTheFirstPlace) {
    // The top left corner is (110, 220) and half of 3 is 1 in whole numbers, hence the centre
    // (111, 221).
    draw(img, 110, 220);
    FindImagePoint(&img, 100, 200, 300, 400, 100, p);
    EXPECT_EQ(p, (ScreenPoint{111, 221}));
    FindImagePoint(&img, 100, 200, 300, 400, 90, p);
    EXPECT_EQ(p, (ScreenPoint{111, 221}));
    // Above 100 even an identical image does not match.
    FindImagePoint(&img, 100, 200, 300, 400, 101, p);
    EXPECT_EQ(p, (ScreenPoint{-1, -1}));
    // The image's first column is at x = 110, just left of this scope, and a partly covered image
    // does not count.
    FindImagePoint(&img, 111, 200, 300, 400, 100, p); // cut by the scope
    EXPECT_EQ(p, (ScreenPoint{-1, -1}));
    FindImagePoint(&img, 0, 0, 0, 0, 100, p); // right <= left: whole screen
    EXPECT_EQ(p, (ScreenPoint{111, 221}));
}

TEST_F(ImagePoint, CentreRoundsTowardZero) {
    TBDBitmapData five;
    // Image order makes 0x0000FF blue, the same colour as 0xFF0000 on the screen in the next line.
    // The centre is 40 + 5 / 2 = 42 and 50 + 4 / 2 = 52.
    test::fillSolid(five, 5, 4, 0x0000FF);
    screen->fillRect(40, 50, 5, 4, 0xFF0000);
    FindImagePoint(&five, 30, 30, 100, 100, 100, p);
    EXPECT_EQ(p, (ScreenPoint{42, 52}));
}

TEST_F(ImagePoint, ImageAsLargeAsTheScope) {
    draw(img, 500, 600);
    // Right and bottom are exclusive, so 500 to 503 holds exactly three columns and leaves a
    // single place to try.
    FindImagePoint(&img, 500, 600, 503, 603, 100, p);
    EXPECT_EQ(p, (ScreenPoint{501, 601}));
    FindImagePoint(&img, 500, 600, 503, 602, 100, p); // one row short
    EXPECT_EQ(p, (ScreenPoint{-1, -1}));
}

// With no pixels to compare, the first place matches at once, and half of a zero size adds nothing
// to the origin.
TEST_F(ImagePoint, EmptyImageAnswersTheScopesOrigin) {
    TBDBitmapData empty;
    FindImagePoint(&empty, 70, 80, 90, 100, 100, p);
    EXPECT_EQ(p, (ScreenPoint{70, 80}));
}

TEST_F(ImagePoint, SimilaritySetsTheTolerance) {
    draw(img, 10, 10);
    // This is the middle pixel of the image drawn at (10, 10). Its red goes from 0x0D to 0x19
    // without a carry, so the other channels stay exact.
    screen->setPixel(11, 11, SwapRB(0x0D0E0F + 0x0C0000)); // red 12 off
    FindImagePoint(&img, 0, 0, 50, 50, 100, p);
    EXPECT_EQ(p, (ScreenPoint{-1, -1}));
    // Similarity 95 allows 12 per channel, so the altered pixel passes; at 13 off, this one pixel
    // rules out the whole image.
    FindImagePoint(&img, 0, 0, 50, 50, 95, p);
    EXPECT_EQ(p, (ScreenPoint{11, 11}));
    screen->setPixel(11, 11, SwapRB(0x0D0E0F + 0x0D0000)); // 13 off
    FindImagePoint(&img, 0, 0, 50, 50, 95, p);
    EXPECT_EQ(p, (ScreenPoint{-1, -1}));
}

TEST_F(ImagePoint, TheImageStaysAsItWas) {
    draw(img, 10, 10);
    // Copied after drawing and before the search, so a change made to the pixels in place would
    // show up.
    std::vector<uint8_t> before(img.Bits(), img.Bits() + img.Size());
    FindImagePoint(&img, 0, 0, 50, 50, 80, p);
    EXPECT_EQ(std::vector<uint8_t>(img.Bits(), img.Bits() + img.Size()), before);
    EXPECT_EQ(img.KeyColor(), -1);
}

// Pixels that are not on the screen never match, whatever an earlier capture
// left in the memory a buffer reuses: a search covers only the part of its
// rectangle on the screen as it is at the time.
struct OffScreenCase {
    const char* name;
    Path path;
    bool image;       // FindImagePoint with a 10 x 10 red square; else FindColorPoint "clRed"
    int32_t shrinkTo; // the screen's new size before the second search; 0: unchanged
    int32_t left, top, right, bottom; // the second search
};

// Uses its own small desktop of 100 x 100, white to begin with, so that edges and shrinking are
// easy to reach. find() picks the front end by the row's image flag.
class OffScreen : public testing::TestWithParam<OffScreenCase> {
protected:
    // Both are in screen order, red in the low byte; the square is an image and needs the swapped
    // value.
    static constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0x0000FF;
    void SetUp() override {
        // The raw pointer is taken before ownership moves to setDesktop, and the desktop is
        // installed before ReadScreenSize so that the size read is the fake one's.
        auto d = std::make_unique<FakeDesktop>(100, 100, kWhite);
        screen = d.get();
        setDesktop(std::move(d));
        ReadScreenSize();
        test::fillSolid(square, 10, 10, SwapRB(kRed));
    }
    // Takes the fake desktop out again, so that it does not stay installed for later tests.
    void TearDown() override { setDesktop(nullptr); }
    ScreenPoint find(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        ScreenPoint p;
        if (GetParam().image)
            FindImagePoint(&square, left, top, right, bottom, 100, p);
        else
            FindColorPoint("clRed", left, top, right, bottom, 100, p);
        return p;
    }
    // Not owned here: the desktop was handed to setDesktop, so this pointer is for use only while
    // that desktop is installed.
    FakeDesktop* screen = nullptr;
    TBDBitmapData square;
};

TEST_P(OffScreen, PixelsBeyondTheScreenNeverMatch) {
    const OffScreenCase c = GetParam();
    screen->lendPixels(c.path.lends, c.path.rowPadding);
    screen->fillRect(90, 0, 10, 10, kRed);
    // The red square covers x 90 to 99 and y 0 to 9. A colour search answers its first pixel, an
    // image search its centre, 90 + 5 and 0 + 5.
    const ScreenPoint first = c.image ? ScreenPoint{95, 5} : ScreenPoint{90, 0};
    // Besides checking the answer, this search puts red into the captured pixels. The next one has
    // to ignore such leftovers: for a scope starting at 50, old red in column 90 would read as x =
    // 140.
    EXPECT_EQ(find(0, 0, 100, 100), first); // the whole screen, red at its right edge
    // Either way no red is left on the screen. After a resize ReadScreenSize is not called again,
    // so the second scope still reaches to the old size of 100.
    if (c.shrinkTo > 0)
        screen->resize(c.shrinkTo, c.shrinkTo, kWhite);
    else
        screen->fillRect(90, 0, 10, 10, kWhite);
    const ScreenPoint p = find(c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(p, (ScreenPoint{-1, -1})) << p.x << "," << p.y;
    // Still found where it is on the screen, in screen coordinates.
    screen->fillRect(60, 30, 10, 10, kRed);
    EXPECT_EQ(find(c.left, c.top, c.right, c.bottom),
              c.image ? (ScreenPoint{65, 35}) : (ScreenPoint{60, 30}));
}

constexpr Path kBuffer = kPaths[0], kLent = kPaths[1], kLentPadded = kPaths[2];

// Rows cover scopes past the right, bottom or both edges and a screen cut from 100 to 80, spread
// over the capture paths. Each scope must contain x 60 to 69 and y 30 to 39, where the test draws
// its final square.
INSTANTIATE_TEST_SUITE_P(
    Table, OffScreen,
    testing::Values(
        OffScreenCase{"colour_past_the_right_edge", kBuffer, false, 0, 50, 0, 150, 100},
        OffScreenCase{"colour_past_the_right_edge_lent", kLent, false, 0, 50, 0, 150, 100},
        OffScreenCase{"colour_past_the_bottom_edge", kBuffer, false, 0, 0, 0, 100, 150},
        OffScreenCase{"colour_past_both_edges_lent", kLentPadded, false, 0, 50, 20, 150, 120},
        OffScreenCase{"image_past_the_right_edge", kBuffer, true, 0, 50, 0, 150, 100},
        OffScreenCase{"image_past_the_right_edge_lent", kLent, true, 0, 50, 0, 150, 100},
        OffScreenCase{"colour_on_a_shrunk_screen", kBuffer, false, 80, 0, 0, 100, 100},
        OffScreenCase{"colour_on_a_shrunk_screen_lent", kLent, false, 80, 0, 0, 100, 100},
        OffScreenCase{"image_on_a_shrunk_screen", kBuffer, true, 80, 0, 0, 100, 100},
        OffScreenCase{"image_on_a_shrunk_screen_lent", kLentPadded, true, 80, 0, 0, 100, 100}),
    [](const auto& row) { return std::string(row.param.name); });

// An image that reaches past the screen's edge does not fit the part of the
// rectangle on the screen: it is not found, even where the part on the
// screen matches.
TEST_F(FrontEnds, AnImageMustFitOnTheScreen) {
    TBDBitmapData img;
    test::fillSolid(img, 10, 4, 0x0000FF);
    // Only the image's left five columns have room here, x 1915 to 1919, and they match exactly;
    // the other five would lie past the edge.
    screen->fillRect(1915, 100, 5, 4, 0xFF0000);
    for (const Path& path : kPaths) {
        screen->lendPixels(path.lends, path.rowPadding);
        ScreenPoint p;
        FindImagePoint(&img, 1900, 0, 2000, 300, 100, p);
        EXPECT_EQ(p, (ScreenPoint{-1, -1})) << path.name;
        // With similarity 0 the first place that fits wins: the scope's corner (1900, 0) plus half
        // of 10 x 4 gives (1905, 2).
        FindImagePoint(&img, 1900, 0, 2000, 300, 0, p); // every pixel passes
        EXPECT_EQ(p, (ScreenPoint{1905, 2})) << path.name;
    }
}

// A scope wholly beyond a screen that shrank finds nothing, not even with a
// similarity that every pixel meets.
TEST_F(FrontEnds, AScopeBeyondAShrunkScreenFindsNothing) {
    screen->resize(800, 600, 0);
    for (const Path& path : kPaths) {
        screen->lendPixels(path.lends, path.rowPadding);
        ScreenPoint p;
        // Cut to 800 x 600, this scope would have right below left. That must not be read as the
        // whole-screen form, where similarity 0 would match at once.
        FindColorPoint("clBlack", 900, 700, 1000, 800, 0, p);
        EXPECT_EQ(p, (ScreenPoint{-1, -1})) << path.name;
        FindColorPoint("clBlack", 0, 0, 1024, 768, 100, p); // the default scope
        EXPECT_EQ(p, (ScreenPoint{0, 0})) << path.name;
        // Painting the screen white leaves no black on it, so a hit could only come from the part
        // of the scope outside 800 x 600.
        screen->fillRect(0, 0, 800, 600, 0xFFFFFF);
        FindColorPoint("clBlack", 0, 0, 1024, 768, 100, p);
        EXPECT_EQ(p, (ScreenPoint{-1, -1})) << path.name;
        // Black again, because the next path expects to find (0, 0) first.
        screen->fillRect(0, 0, 800, 600, 0);
    }
}

} // namespace
} // namespace huetap

namespace huetap {
namespace {

// Pixels of the program's own windows are never an answer: the first match
// outside them, in the same row order as the rest of the screen, is.
struct SkipCase {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> at; // red pixels
    std::vector<ScreenRect> skip;
    int32_t left, top, right, bottom, similarity;
    ScreenPoint want;
};

class SkippedWindows : public FrontEnds, public testing::WithParamInterface<SkipCase> {};

TEST_P(SkippedWindows, FirstPixelOutsideThem) {
    const SkipCase c = GetParam();
    for (auto [x, y] : c.at)
        screen->setPixel(x, y, 0x0000FF);
    for (const Path& path : kPaths) {
        SCOPED_TRACE(path.name);
        screen->lendPixels(path.lends, path.rowPadding);
        ScreenPoint p{7, 7};
        FindColorPoint("clRed", c.left, c.top, c.right, c.bottom, c.similarity, p, c.skip);
        EXPECT_EQ(p, c.want) << p.x << "," << p.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SkippedWindows,
                         testing::Values(SkipCase{.name = "later_in_the_same_row",
                                                  .at = {{10, 5}, {300, 5}, {0, 6}},
                                                  .skip = {{0, 0, 100, 100}},
                                                  .left = 0,
                                                  .top = 0,
                                                  .right = 1920,
                                                  .bottom = 1080,
                                                  .similarity = 100,
                                                  .want = {300, 5}},
                                         SkipCase{.name = "rows_below_the_window",
                                                  .at = {{10, 5}, {20, 50}, {5, 100}},
                                                  .skip = {{0, 0, 100, 100}},
                                                  .left = 0,
                                                  .top = 0,
                                                  .right = 1920,
                                                  .bottom = 1080,
                                                  .similarity = 100,
                                                  .want = {5, 100}},
                                         SkipCase{.name = "left_of_the_window_keeps_its_order",
                                                  .at = {{500, 20}, {50, 30}},
                                                  .skip = {{400, 0, 600, 100}},
                                                  .left = 0,
                                                  .top = 0,
                                                  .right = 1920,
                                                  .bottom = 1080,
                                                  .similarity = 100,
                                                  .want = {50, 30}},
                                         SkipCase{.name = "two_windows_side_by_side",
                                                  .at = {{10, 5}, {150, 5}, {250, 5}},
                                                  .skip = {{0, 0, 100, 100}, {100, 0, 200, 50}},
                                                  .left = 0,
                                                  .top = 0,
                                                  .right = 1920,
                                                  .bottom = 1080,
                                                  .similarity = 100,
                                                  .want = {250, 5}},
                                         SkipCase{.name = "window_to_the_right_edge",
                                                  .at = {{1900, 5}, {3, 6}},
                                                  .skip = {{1800, 0, 1920, 10}},
                                                  .left = 0,
                                                  .top = 0,
                                                  .right = 1920,
                                                  .bottom = 1080,
                                                  .similarity = 100,
                                                  .want = {3, 6}},
                                         SkipCase{.name = "in_a_scope",
                                                  .at = {{210, 110}, {205, 140}},
                                                  .skip = {{200, 100, 250, 130}},
                                                  .left = 200,
                                                  .top = 100,
                                                  .right = 400,
                                                  .bottom = 300,
                                                  .similarity = 100,
                                                  .want = {205, 140}},
                                         SkipCase{
                                             .name = "everything_matches_a_whole_screen_window",
                                             .at = {},
                                             .skip = {{0, 0, 1920, 1080}},
                                             .left = 0,
                                             .top = 0,
                                             .right = 1920,
                                             .bottom = 1080,
                                             .similarity = 0,
                                             .want = {-1, -1}},
                                         SkipCase{.name = "everything_matches_beside_the_window",
                                                  .at = {},
                                                  .skip = {{0, 0, 30, 20}},
                                                  .left = 0,
                                                  .top = 0,
                                                  .right = 1920,
                                                  .bottom = 1080,
                                                  .similarity = 0,
                                                  .want = {30, 0}}),
                         [](const auto& row) { return std::string(row.param.name); });

// The same for an image: a place that overlaps one of the program's own
// windows is no answer, however little of it does; the first place clear of
// them, in the order of the search, is.
struct ImageSkipCase {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> at; // top-left corners of the 3 x 3 image
    std::vector<ScreenRect> skip;
    int32_t left, top, right, bottom, similarity;
    ScreenPoint want; // the centre
};

class SkippedWindowsOfAnImage : public ImagePoint,
                                public testing::WithParamInterface<ImageSkipCase> {};

TEST_P(SkippedWindowsOfAnImage, FirstPlaceClearOfThem) {
    const ImageSkipCase c = GetParam();
    for (auto [x, y] : c.at)
        draw(img, x, y);
    p = {7, 7};
    FindImagePoint(&img, c.left, c.top, c.right, c.bottom, c.similarity, p, c.skip);
    EXPECT_EQ(p, c.want) << p.x << "," << p.y;
}

ImageSkipCase imageSkip(const char* name, std::vector<std::pair<int32_t, int32_t>> at,
                        std::vector<ScreenRect> skip, ScreenPoint want, int32_t similarity = 100,
                        ScreenRect scope = {0, 0, 1920, 1080}) {
    return {name,        std::move(at), std::move(skip), scope.left, scope.top,
            scope.right, scope.bottom,  similarity,      want};
}

INSTANTIATE_TEST_SUITE_P(
    Table, SkippedWindowsOfAnImage,
    testing::Values(imageSkip("later_in_the_same_row", {{10, 5}, {300, 5}, {0, 6}},
                              {{0, 0, 100, 100}}, {301, 6}),
                    imageSkip("rows_below_the_window", {{10, 5}, {20, 50}, {5, 100}},
                              {{0, 0, 100, 100}}, {6, 101}),
                    imageSkip("reaching_in_by_one_pixel", {{97, 97}, {400, 400}}, {{0, 0, 98, 98}},
                              {401, 401}),
                    imageSkip("touching_is_no_overlap", {{98, 10}}, {{0, 0, 98, 98}}, {99, 11}),
                    imageSkip("from_above_into_the_window", {{300, 8}, {300, 40}},
                              {{200, 10, 400, 30}}, {301, 41}),
                    imageSkip("left_of_the_window_keeps_its_order", {{500, 20}, {50, 30}},
                              {{400, 0, 600, 100}}, {51, 31}),
                    imageSkip("two_windows_side_by_side", {{10, 5}, {150, 5}, {250, 5}},
                              {{0, 0, 100, 100}, {100, 0, 200, 50}}, {251, 6}),
                    imageSkip("overlapping_windows", {{10, 5}, {150, 70}, {5, 120}},
                              {{0, 0, 100, 100}, {50, 50, 200, 110}}, {6, 121}),
                    imageSkip("in_a_scope", {{210, 110}, {205, 140}}, {{200, 100, 250, 130}},
                              {206, 141}, 100, {200, 100, 400, 300}),
                    imageSkip("a_window_beyond_the_scope_is_no_matter", {{210, 110}},
                              {{0, 0, 200, 100}}, {211, 111}, 100, {200, 100, 400, 300}),
                    imageSkip("similar", {{10, 5}, {300, 5}}, {{0, 0, 100, 100}}, {301, 6}, 95),
                    imageSkip("everything_matches_a_whole_screen_window", {{1000, 1000}},
                              {{0, 0, 1920, 1080}}, {-1, -1}, 0),
                    imageSkip("everything_matches_beside_the_window", {{1000, 1000}},
                              {{0, 0, 30, 20}}, {31, 1}, 0),
                    imageSkip("everything_matches_below_a_full_width_window", {{1000, 1000}},
                              {{0, 0, 1920, 20}}, {1, 21}, 0)),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace huetap
