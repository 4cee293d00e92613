// The scope overlay on a screen scaled by 2: the snapshot is in device
// pixels and shown one to one, and the pointer's logical position is turned
// into the device pixel under it, so the edges are screen pixels.

#include "OverlayCheck.h"
#include "support/FrameTestApp.h"

#include <QScreen>
#include <QTest>
#include <QWindow>

namespace huetap::test {
namespace {

// Before the test environment creates the application.
const bool scaled = [] {
    qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();

constexpr int32_t kW = 201, kH = 160; // device pixels; an odd width rounds up

class ScaledOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scaled);
        ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
        FillPattern(*fake, kW, kH);
        ReadScreenSize();
        overlay = std::make_unique<TfmCopy>();
        overlay->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay.get()));
    }
    void TearDown() override {
        ParkPointer(overlay.get());
        overlay.reset();
    }

    FakeDesktopScope fake;
    std::unique_ptr<TfmCopy> overlay;
};

TEST_F(ScaledOverlay, CoversTheScreenOnePicturePixelPerDevicePixel) {
    const QImage& picture = overlay->Image1->picture();
    EXPECT_EQ(picture.size(), QSize(kW, kH));
    EXPECT_EQ(picture.devicePixelRatio(), 2.0);
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 101, 80)); // logical
    EXPECT_TRUE(PictureIs(*overlay, Nothing()));
}

TEST_F(ScaledOverlay, PointerPositionsAreDevicePixels) {
    TImage* image = overlay->Image1;
    QTest::mouseMove(image, {30, 25});
    EXPECT_EQ(QPoint(overlay->FCrossX, overlay->FCrossY), QPoint(60, 50));
    EXPECT_TRUE(PictureIs(*overlay, CrossAt(60, 50)));

    QTest::mousePress(image, Qt::LeftButton, {}, {10, 15});
    QTest::mouseMove(image, {100, 79}); // the last logical pixel
    EXPECT_TRUE(PictureIs(*overlay, OutlineOf(20, 30, 200, 158)));
    QTest::mouseRelease(image, Qt::LeftButton, {}, {100, 79});
    EXPECT_EQ(overlay->result(), QDialog::Accepted);
    EXPECT_EQ(QPoint(overlay->FStartX, overlay->FStartY), QPoint(20, 30));
    EXPECT_EQ(QPoint(overlay->FEndX, overlay->FEndY), QPoint(200, 158));
}

// The window system hands over an odd device pixel as a half logical one;
// the overlay takes that very pixel, not the one beside it.
TEST_F(ScaledOverlay, OddDevicePixelsFromTheWindowSystem) {
    QWindow* window = overlay->windowHandle();
    ASSERT_NE(window, nullptr);
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        qt_handleMouseEvent(window, at, window->mapToGlobal(at), held, button, type, Qt::NoModifier,
                            0);
        QCoreApplication::processEvents();
    };
    // The pointer comes onto the overlay before the press, as on a screen.
    QTest::mouseMove(overlay->Image1, {10, 10});
    send(QEvent::MouseButtonPress, {50.5, 35.5}, Qt::LeftButton);
    send(QEvent::MouseMove, {75.5, 60.5}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {75.5, 60.5}, Qt::NoButton);
    EXPECT_EQ(QPoint(overlay->FStartX, overlay->FStartY), QPoint(101, 71));
    EXPECT_EQ(QPoint(overlay->FEndX, overlay->FEndY), QPoint(151, 121));
}

TEST_F(ScaledOverlay, RepaintsTheLogicalPixelsOverTheChangedOnes) {
    PaintLog log(overlay->Image1);
    FlushPaints(*overlay->Image1, log);
    QTest::mouseMove(overlay->Image1, {30, 25}); // device column 60, row 50
    EXPECT_EQ(NextPaint(log), QRegion(30, 0, 1, 80) + QRegion(0, 25, 101, 1));
}

// The window system hands over the pointer's device pixel times the inverse
// of the screen's scale (Qt's own way; 2333 at 1.5 gives 1555.33333333333326);
// the overlay must get that very pixel back, at every pixel of a large screen
// and at every usual scale.
struct ScaleRow {
    const char* name;
    qreal scale;
};

class DevicePixelOf : public ::testing::TestWithParam<ScaleRow> {};

TEST_P(DevicePixelOf, EveryPixelOfTheScreenComesBack) {
    const qreal scale = GetParam().scale;
    int wrong = 0;
    QString first;
    for (int n = 0; n < 4096; ++n) {
        const qreal inverse = 1.0 / scale;
        const QPoint back = DevicePixel(QPointF(n * inverse, (4095 - n) * inverse), scale);
        if (back != QPoint(n, 4095 - n) && wrong++ == 0)
            first = QStringLiteral("%1 came back as %2").arg(n).arg(back.x());
    }
    EXPECT_EQ(wrong, 0) << first.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scales, DevicePixelOf,
                         ::testing::Values(ScaleRow{"one", 1.0},
                                           ScaleRow{"one_and_a_quarter", 1.25},
                                           ScaleRow{"one_and_a_half", 1.5},
                                           ScaleRow{"one_and_three_quarters", 1.75},
                                           ScaleRow{"two", 2.0}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace huetap::test
