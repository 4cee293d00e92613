// The image control on scaled screens: a pointer on device pixel d arrives as
// the logical position d / ratio, and must come back as picture pixel d, for
// every pixel, at the scalings Windows offers.

#include "support/FrameTestApp.h"
#include "ui/TImage.h"

#include <QMouseEvent>

namespace huetap::test {
namespace {

// Feeds synthetic mouse moves to an image control holding a 2000 by 3 picture, once per ratio, and
// compares what its OnMouseMove callback reports with the pixel aimed at.
struct ScalingCase {
    const char* name;
    qreal ratio;
    // GoogleTest finds this by argument-dependent lookup and prints the name instead of the
    // struct's raw bytes.
    friend void PrintTo(const ScalingCase& c, std::ostream* os) { *os << c.name; }
};

class ImageScaling : public ::testing::TestWithParam<ScalingCase> {};

TEST_P(ImageScaling, EveryDevicePixelComesBackAsItself) {
    constexpr int kWidth = 2000, kHeight = 3;
    const qreal ratio = GetParam().ratio;
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    picture.fill(Qt::black);
    picture.setDevicePixelRatio(ratio);
    TImage image;
    image.setPicture(picture);
    // No pixel is -1, so a callback that never runs counts as wrong from x = 0 on.
    int32_t gotX = -1, gotY = -1;
    image.OnMouseMove = [&](QObject*, Qt::KeyboardModifiers, int32_t x, int32_t y) {
        gotX = x;
        gotY = y;
    };
    int wrong = 0;
    for (int x = 0; x < kWidth; ++x) {
        // The quotient is often inexact: at 1.75, x = 1 gives 0.5714..., so truncating after
        // multiplying back could lose a pixel.
        const QPointF logical(x / ratio, (kHeight - 1) / ratio);
        QMouseEvent move(QEvent::MouseMove, logical, logical, Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&image, &move);
        // The right side runs only on a mismatch, so wrong counts them all while only the first
        // three are printed.
        if ((gotX != x || gotY != kHeight - 1) && wrong++ < 3)
            ADD_FAILURE() << "device pixel " << x << " came back as " << gotX << "," << gotY;
    }
    EXPECT_EQ(wrong, 0);
}

// Names become part of the test names, hence underscores and no percent sign or dot.
INSTANTIATE_TEST_SUITE_P(Ratios, ImageScaling,
                         ::testing::Values(ScalingCase{.name = "percent_100", .ratio = 1.0},
                                           ScalingCase{.name = "percent_125", .ratio = 1.25},
                                           ScalingCase{.name = "percent_150", .ratio = 1.5},
                                           ScalingCase{.name = "percent_175", .ratio = 1.75},
                                           ScalingCase{.name = "percent_200", .ratio = 2.0},
                                           ScalingCase{.name = "percent_225", .ratio = 2.25},
                                           ScalingCase{.name = "percent_350", .ratio = 3.5}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace huetap::test
