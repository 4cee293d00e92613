// The colour pick-up on the fake desktop, with the frame inside a window that
// previews its keys as the main window does. Ticks are driven by hand.

#include "support/FrameTestApp.h"

#include "engine/uObject.h"
#include "ui/KeyPreview.h"
#include "ui/ScreenPixel.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace huetap::test {
namespace {

// Drives the colour pick-up of a TfrmDefine that sits in a plain window, on a fake desktop whose
// pixels and pointer the tests set. The fixture moves the frame out of FrameTest into that window,
// where a TKeyPreview passes characters to FrameKeyPress before the focused control gets them.
// Tests begin a pick-up by clicking the button, call the timer's slot themselves, and then look at
// the colour text, the swatch and the running state. Two tests without the fixture check the key
// preview and the pixel read alone.
class PickUp : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        // The layout makes the window the frame's parent and so its owner. Hence release(): a
        // frame still held by the unique_ptr would be deleted twice. From here on frame is null
        // and tests must use frame_.
        layout->addWidget(frame.release());
        frame_ = window->findChild<TfrmDefine*>();
        ApplyMainWindowSettings(*frame_);
        new TKeyPreview(window.get(), [this](QObject* sender, QChar& key) {
            frame_->FrameKeyPress(sender, key);
        });
        window->show();
        window->activateWindow();
        // Without an active window QApplication::focusWidget() is null, and type() would have
        // nowhere to send its keys. A failure here also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        // Deletes the frame along with the window, while everything FrameTest set up still stands.
        window.reset();
        FrameTest::TearDown();
    }

    void start() { QTest::mouseClick(frame_->btnCaptureColor, Qt::LeftButton); }
    void tick() { frame_->timerSetPointTimer(); }
    QColor swatch() const { return frame_->edCl->palette().color(QPalette::Base); }
    // The flag and the timer must agree. A half-ended pick-up, say with the flag cleared but the
    // timer still running, is neither picking() nor idle(), so it fails whichever of the two a
    // test expects.
    bool picking() const { return frame_->CaptureColor() && frame_->timerSetPoint->isActive(); }
    bool idle() const { return !frame_->CaptureColor() && !frame_->timerSetPoint->isActive(); }
    // A key as the user types it: it goes to whatever has the focus.
    void type(Qt::Key key, const QString& text = {}, Qt::KeyboardModifiers mods = {}) {
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), key, text, mods);
    }

    std::unique_ptr<QWidget> window;
    TfrmDefine* frame_ = nullptr;
};

TEST_F(PickUp, IdleAtCreation) {
    EXPECT_EQ(frame_->timerSetPoint->interval(), 10);
    EXPECT_TRUE(idle());
    // The text names a colour from the start, but the swatch keeps the base colour of an ordinary
    // edit box; a tick is what sets both to the same colour.
    EXPECT_EQ(frame_->edColor->text(), "clBlack");
    EXPECT_EQ(swatch(), QLineEdit().palette().color(QPalette::Base)); // not black
    EXPECT_NE(swatch(), QColor(Qt::black));
}

TEST_F(PickUp, StartRunsTheTimerAndFocusesTheFrame) {
    // Puts the focus elsewhere first, so that the check below can only pass if the start moved it.
    frame_->edStopTimes->setFocus();
    start();
    EXPECT_TRUE(picking());
    EXPECT_EQ(QApplication::focusWidget(), frame_);
}

TEST_F(PickUp, EachTickShowsThePixelUnderThePointer) {
    struct Case {
        ScreenPoint at;
        uint32_t colour;
        const char* text;
    };
    // Colours hold red in the lowest byte, then green, then blue. A colour with a name is shown by
    // that name, any other as $ and eight hex digits.
    const Case cases[] = {
        {{10, 20}, 0x00123456, "$00123456"},
        {{500, 400}, 0x00FFFFFF, "clWhite"},
        {{0, 0}, 0x000000FF, "clRed"},
        {{1023, 767}, 0x00010203, "$00010203"},
    };
    start();
    for (const Case& c : cases) {
        desk->setPixel(c.at.x, c.at.y, c.colour);
        desk->cursor = c.at;
        // The baseline is taken anew for each case, so the check asks for exactly one pixel read
        // per tick.
        const int reads = desk->pixelReads;
        tick();
        EXPECT_EQ(desk->pixelReads, reads + 1);
        EXPECT_EQ(frame_->edColor->text(), c.text);
        // For 0x00123456 this gives red 0x56, green 0x34 and blue 0x12.
        EXPECT_EQ(swatch(), QColor(c.colour & 0xFF, (c.colour >> 8) & 0xFF, c.colour >> 16))
            << c.text;
    }
}

TEST_F(PickUp, TypedCharacterEndsItAndStillReachesTheFocusedBox) {
    start();
    QTest::mouseClick(frame_->edStopTimes, Qt::LeftButton); // a click does not end it
    frame_->edStopTimes->setFocus();
    // Behind the "1" already in the box, so the typed 5 makes "15" and shows that the key which
    // ended the pick-up was also typed.
    frame_->edStopTimes->setCursorPosition(1);
    EXPECT_TRUE(picking());
    type(Qt::Key_5, "5");
    EXPECT_TRUE(idle());
    EXPECT_EQ(frame_->edStopTimes->text(), "15");

    start();
    frame_->lblRanB->setFocus();
    frame_->lblRanB->setCursorPosition(1);
    type(Qt::Key_A, "a");
    EXPECT_TRUE(idle());
    EXPECT_EQ(frame_->lblRanB->text(), "1a");
}

TEST_F(PickUp, LastColourStaysAfterTheEnd) {
    desk->setPixel(5, 5, 0x00ABCDEF);
    desk->cursor = {5, 5};
    start();
    tick();
    type(Qt::Key_Q, "q");
    // The pointer moves on after the key, but no tick follows, so the text and the job keep the
    // colour read at 5,5.
    desk->cursor = {6, 6};
    EXPECT_EQ(frame_->edColor->text(), "$00ABCDEF");
    TMouseObj job;
    frame_->SaveToObj(job);
    EXPECT_EQ(job.FColor, "$00ABCDEF");
}

TEST_F(PickUp, EveryCharacterEndsIt) {
    struct Case {
        Qt::Key key;
        QString text;
        Qt::KeyboardModifiers mods;
    };
    const Case cases[] = {
        {Qt::Key_Z, "z", {}},
        {Qt::Key_Z, "Z", Qt::ShiftModifier},
        {Qt::Key_7, "7", {}},
        {Qt::Key_Space, " ", {}},
        {Qt::Key_Return, "\r", {}},
        {Qt::Key_Escape, QString(QChar(27)), {}},
        {Qt::Key_Backspace, QString(QChar(8)), {}},
        {Qt::Key_A, QString(QChar(1)), Qt::ControlModifier},
        {Qt::Key_Q, "@", Qt::ControlModifier | Qt::AltModifier}, // AltGr on some keyboards
    };
    for (const Case& c : cases) {
        start();
        // The focus must be on the frame, not on the button just clicked, where Space would count
        // as another click.
        ASSERT_EQ(QApplication::focusWidget(), frame_);
        type(c.key, c.text, c.mods);
        EXPECT_TRUE(idle()) << "key " << std::hex << c.key;
    }
}

TEST_F(PickUp, KeysWithoutCharacterDoNotEndIt) {
    const std::pair<Qt::Key, Qt::KeyboardModifiers> cases[] = {
        {Qt::Key_Shift, Qt::ShiftModifier},
        {Qt::Key_Control, Qt::ControlModifier},
        {Qt::Key_Alt, Qt::AltModifier},
        {Qt::Key_Meta, Qt::MetaModifier},
        {Qt::Key_F1, {}},
        {Qt::Key_F12, {}},
        {Qt::Key_Left, {}},
        {Qt::Key_Up, {}},
        {Qt::Key_Down, {}},
        {Qt::Key_Insert, {}},
        {Qt::Key_Delete, {}},
        {Qt::Key_Home, {}},
        {Qt::Key_End, {}},
        {Qt::Key_PageUp, {}},
        {Qt::Key_PageDown, {}},
        {Qt::Key_CapsLock, {}},
        {Qt::Key_Print, {}},
        {Qt::Key_Pause, {}},
    };
    // One start serves the whole list: no key in it ends the pick-up, so each case finds it still
    // running, and a key that did end it would fail all later cases as well.
    start();
    for (const auto& [key, mods] : cases) {
        type(key, {}, mods);
        EXPECT_TRUE(picking()) << "key " << std::hex << key;
    }
    frame_->edSimilar->setFocus(); // Up and Down step the spinner there, nothing more
    type(Qt::Key_Down);
    EXPECT_EQ(frame_->edSimilar->text(), "95");
    EXPECT_TRUE(picking());
}

// X gives these keys a text, although they type nothing on the screen.
TEST_F(PickUp, KeysThatTypeNothingDoNotEndItWhateverTheirText) {
    struct Case {
        const char* name;
        Qt::Key key;
        QString text;
        Qt::KeyboardModifiers mods;
    };
    // Having a text is therefore not enough to end the pick-up: Backspace with character 8 ends
    // it, Delete with character 127 does not.
    const Case cases[] = {
        {"Delete", Qt::Key_Delete, QString(QChar(127)), {}},
        {"Tab", Qt::Key_Tab, "\t", {}},
        {"Shift+Tab", Qt::Key_Backtab, "\t", Qt::ShiftModifier},
    };
    for (const Case& c : cases) {
        // Tab moves the focus away, and this click brings it back to the frame for the next case;
        // the pick-up itself is still running.
        start();
        type(c.key, c.text, c.mods);
        EXPECT_TRUE(picking()) << c.name;
    }
}

TEST_F(PickUp, TabAndAltCombinationsDoNotEndIt) {
    start();
    type(Qt::Key_Tab, "\t");
    EXPECT_TRUE(picking());
    // Alt alone keeps the pick-up going even though the key carries the text "x", while Ctrl and
    // Alt together, as in the "@" case above, end it.
    type(Qt::Key_X, "x", Qt::AltModifier);
    EXPECT_TRUE(picking());
}

TEST_F(PickUp, SecondPressOnlyRefocuses) {
    desk->setPixel(1, 1, 0x00112233);
    desk->cursor = {1, 1};
    start();
    tick();
    frame_->edStopTimes->setFocus();
    start();
    EXPECT_TRUE(picking());
    EXPECT_EQ(QApplication::focusWidget(), frame_);
    EXPECT_EQ(frame_->edColor->text(), "$00112233");
    type(Qt::Key_K, "k");
    EXPECT_TRUE(idle());
}

TEST_F(PickUp, StopCaptureWhileIdleDoesNothing) {
    frame_->timerSetPoint->start(); // as if someone else ran it: the flag rules
    // With the flag clear, StopCapture must return without touching the timer.
    frame_->StopCapture();
    EXPECT_TRUE(frame_->timerSetPoint->isActive());
    frame_->timerSetPoint->stop();
}

TEST_F(PickUp, FrameKeyPressLeavesTheCharacter) {
    start();
    QChar key('q');
    // The key is passed by reference and a handler could blank it; leaving it as it was is what
    // lets the character go on to the focused box.
    frame_->FrameKeyPress(frame_, key);
    EXPECT_EQ(key, QChar('q'));
    EXPECT_TRUE(idle());
}

TEST_F(PickUp, KeysOfOtherWindowsAreNotPreviewed) {
    start();
    // A window of its own, with no parent, so its keys do not pass through the previewed window.
    QLineEdit other;
    other.show();
    QTest::keyClick(&other, Qt::Key_A);
    EXPECT_EQ(other.text(), "a");
    EXPECT_TRUE(picking());
}

TEST(KeyPreview, SeesEachCharacterOnceBeforeTheFocusedControl) {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* plain = new QWidget(&window); // ignores keys: they travel up to the window
    plain->setFocusPolicy(Qt::ClickFocus);
    QStringList seen;
    new TKeyPreview(&window, [&](QObject* sender, QChar& key) {
        EXPECT_EQ(sender, &window);
        // Notes the key with the edit's text at that moment. "b|a" means that b was seen while the
        // box still held only "a", so the preview comes before the control.
        seen << QString(key) + "|" + edit->text();
        if (key == 'x')
            key = QChar(); // a handler may drop the key
    });
    window.show();
    edit->setFocus();
    QTest::keyClicks(edit, "ab");
    QTest::keyClick(edit, Qt::Key_X);
    plain->setFocus();
    QTest::keyClick(plain, Qt::Key_C);
    // The dropped x is seen but never typed. The c comes up from plain to the window and must
    // still be listed once, not once per widget it passes.
    EXPECT_EQ(seen, QStringList({"a|", "b|a", "x|ab", "c|ab"}));
    EXPECT_EQ(edit->text(), "ab");
}

TEST(ScreenPixel, ReadsTheDesktop) {
    FakeDesktopScope fake(100, 100, 0u);
    fake->setPixel(3, 4, 0x00C0FFEE);
    EXPECT_EQ(GetScreenPixel(3, 4), 0x00C0FFEEu);
    // The same two numbers swapped, which would find the coloured pixel if x and y were mixed up.
    EXPECT_EQ(GetScreenPixel(4, 3), 0u);
}

class NoCursorDesktop : public FakeDesktop {
public:
    bool cursorPos(ScreenPoint&) override { return false; }
};

TEST_F(PickUp, TickWithoutPointerPositionKeepsTheLastColour) {
    desk->setPixel(0, 0, 0x00FFFFFF);
    start();
    tick();
    // Takes the place of the first desktop until the end of the test. Its read count of 0 shows
    // that the tick gave up before asking for a pixel, rather than reading one at a made-up
    // position.
    FakeDesktopScopeOf<NoCursorDesktop> blind;
    tick();
    EXPECT_EQ(blind->pixelReads, 0);
    EXPECT_EQ(frame_->edColor->text(), "clWhite");
}

} // namespace
} // namespace huetap::test
