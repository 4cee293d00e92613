// The colour pick-up where the desktop cannot read the pointer (Wayland): a
// frozen picture of the screen shows, the colour under the pointer over it
// goes live into the panel, and a key or a click takes it and closes the
// picture; a START ends it too.

#include "support/FrameTestApp.h"

#include "ui/FrozenPick.h"
#include "ui/TImage.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace huetap::test {
namespace {

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kSkyBlue = 0xF0CAA6; // $00BBGGRR

class FrozenPickUp : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        desk->fillRect(0, 0, 1024, 768, kSkyBlue);
        desk->fillRect(30, 40, 5, 5, kRed);
        desk->fillRect(200, 100, 5, 5, kGreen);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(frame.release());
        frame_ = window->findChild<TfrmDefine*>();
        ApplyMainWindowSettings(*frame_);
        window->show();
    }
    void TearDown() override {
        window.reset();
        FrameTest::TearDown();
    }
    void start() { QTest::mouseClick(frame_->btnCaptureColor, Qt::LeftButton); }
    TfmPick* pick() const { return frame_->FrozenPick(); }
    bool picking() const { return frame_->CaptureColor() && frame_->timerSetPoint->isActive(); }
    bool idle() const { return !frame_->CaptureColor() && !frame_->timerSetPoint->isActive(); }
    // The pointer over the picture. Sent directly: Qt drops a move to where
    // the previous test left the pointer.
    void pointAt(QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, pick()->Image1->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(pick()->Image1, &move);
    }
    // Lets the closed picture go (it deletes itself later).
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<QWidget> window;
    TfrmDefine* frame_ = nullptr;
};

TEST_F(FrozenPickUp, ReadableCursorNeedsNoPicture) {
    start();
    EXPECT_TRUE(picking());
    EXPECT_EQ(pick(), nullptr);
}

// On X11 the pointer cannot be read while it is on another screen: that is no
// reason for a picture, the session record says the pointer is readable.
TEST_F(FrozenPickUp, PointerOnAnotherScreenNeedsNoPicture) {
    desk->cursorReadable = false;
    start();
    EXPECT_TRUE(picking());
    EXPECT_EQ(pick(), nullptr);
}

TEST_F(FrozenPickUp, PictureShowsTheScreenFullScreen) {
    desk->cursorReadable = false;
    session().readsPointer = false;
    start();
    ASSERT_NE(pick(), nullptr);
    EXPECT_TRUE(picking());
    EXPECT_TRUE(pick()->isVisible());
    EXPECT_TRUE(pick()->windowState() & Qt::WindowFullScreen);
    const QImage& shot = pick()->Image1->picture();
    EXPECT_EQ(shot.size(), QSize(1024, 768));
    EXPECT_EQ(shot.pixel(31, 41), qRgb(0xFF, 0, 0));
    EXPECT_EQ(shot.pixel(29, 41), qRgb(0xA6, 0xCA, 0xF0));
    // A second press while the picture shows opens no second one.
    TfmPick* first = pick();
    frame_->btnCaptureColorClick();
    EXPECT_EQ(pick(), first);
}

TEST_F(FrozenPickUp, ColourUnderThePointerGoesLiveIntoThePanel) {
    desk->cursorReadable = false;
    session().readsPointer = false;
    start();
    ASSERT_NE(pick(), nullptr);
    pointAt({31, 42});
    EXPECT_EQ(frame_->edColor->text(), "clRed");
    EXPECT_EQ(frame_->edCl->palette().color(QPalette::Base), QColor(Qt::red));
    pointAt({202, 102});
    EXPECT_EQ(frame_->edColor->text(), "clLime");
    frame_->timerSetPointTimer(); // the tick has no pointer: it changes nothing
    EXPECT_EQ(frame_->edColor->text(), "clLime");
    EXPECT_TRUE(picking());
}

struct TakeCase {
    const char* name;
    bool click; // else a key
    Qt::Key key;
};

class FrozenPickTakes : public FrozenPickUp, public ::testing::WithParamInterface<TakeCase> {};

TEST_P(FrozenPickTakes, KeyOrClickTakesTheColourAndCloses) {
    desk->cursorReadable = false;
    session().readsPointer = false;
    start();
    ASSERT_NE(pick(), nullptr);
    QPointer<TfmPick> shown = pick();
    pointAt({202, 102});
    if (GetParam().click) {
        QTest::mousePress(shown->Image1, Qt::RightButton, {}, {32, 43});
        // The release must not reach the window below: the picture waits for it.
        EXPECT_TRUE(shown->isVisible()) << "closed while a button was down";
        QTest::mouseRelease(shown->Image1, Qt::RightButton, {}, {32, 43});
    } else
        QTest::keyClick(shown, GetParam().key);
    // The click's own point counts; a key takes the colour last shown.
    EXPECT_EQ(frame_->edColor->text(), QString(GetParam().click ? "clRed" : "clLime"));
    EXPECT_TRUE(idle());
    EXPECT_EQ(pick(), nullptr);
    EXPECT_FALSE(shown && shown->isVisible());
    settle();
    EXPECT_TRUE(shown.isNull()); // freed
    start();                     // a new pick-up right away shows a new picture
    EXPECT_NE(pick(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, FrozenPickTakes,
                         ::testing::Values(TakeCase{"letter", false, Qt::Key_A},
                                           TakeCase{"escape", false, Qt::Key_Escape},
                                           TakeCase{"enter", false, Qt::Key_Return},
                                           TakeCase{"shift", false, Qt::Key_Shift},
                                           TakeCase{"click", true, Qt::Key_unknown}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(FrozenPickUp, StopCaptureClosesThePicture) {
    desk->cursorReadable = false;
    session().readsPointer = false;
    start();
    QPointer<TfmPick> shown = pick();
    ASSERT_TRUE(shown);
    pointAt({31, 42});
    frame_->StopCapture(); // as START does
    EXPECT_TRUE(idle());
    EXPECT_FALSE(shown && shown->isVisible());
    EXPECT_EQ(frame_->edColor->text(), "clRed");
    settle();
    EXPECT_TRUE(shown.isNull());
}

} // namespace
} // namespace huetap::test
