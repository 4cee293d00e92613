// The scope overlay on the fake desktop: the frozen snapshot, the inverting
// crosshair and rectangle, the ways a drag ends, keys, repaints, and
// "Capture Scope" writing the corners into the frame.

#include "OverlayCheck.h"
#include "support/FrameTestApp.h"
#include "support/Overlay.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace huetap::test {
namespace {

// Width and height differ, so swapped axes fail a comparison.
constexpr int32_t kW = 160, kH = 120;

// Shows the overlay with show() instead of a modal loop, so a test can send one mouse event at a
// time and read the overlay's state in between. CaptureScope below goes through the modal loop.
class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pattern has to be on the desktop before open(): the overlay copies the screen once,
        // and later fills never reach its picture.
        FillPattern(*desk, kW, kH);
        ReadScreenSize();
        open();
    }
    void TearDown() override {
        // Parking uses the overlay, so it comes before the reset that destroys it.
        ParkPointer(overlay.get());
        overlay.reset();
    }
    void open() {
        // Also replaces an overlay that is already open. The new one is built, and takes its
        // snapshot, before the assignment destroys the old one.
        overlay = std::make_unique<TfmCopy>();
        overlay->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay.get()));
    }

    // Positions are relative to Image1. It fills the overlay from (0, 0), so they are desktop
    // coordinates as well.
    void move(QPoint at) { QTest::mouseMove(overlay->Image1, at); }
    void press(Qt::MouseButton b, QPoint at) { QTest::mousePress(overlay->Image1, b, {}, at); }
    void release(Qt::MouseButton b, QPoint at) { QTest::mouseRelease(overlay->Image1, b, {}, at); }
    bool accepted() const {
        return overlay->result() == QDialog::Accepted && !overlay->isVisible();
    }
    // Not the negation of accepted(): after a second button ends a drag, the result is Accepted
    // while the overlay is still visible, and both helpers return false.
    bool stillOpen() const {
        return overlay->result() != QDialog::Accepted && overlay->isVisible();
    }

    FakeDesktopScope fake;
    // Initialised from `fake`, so it must stay declared after it. `overlay` comes last and would
    // therefore be destroyed before the desktop.
    FakeDesktop* desk = fake.get();
    std::unique_ptr<TfmCopy> overlay;
};

TEST_F(OverlayTest, CoversTheScreenWithASnapshotTakenOnce) {
    EXPECT_EQ(overlay->windowTitle(), "fmCopy");
    const Qt::WindowFlags flags = overlay->windowFlags();
    for (Qt::WindowType f :
         {Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::BypassWindowManagerHint})
        EXPECT_TRUE(flags.testFlag(f)) << std::hex << f;
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, kW, kH));
    EXPECT_EQ(overlay->Image1->geometry(), QRect(0, 0, kW, kH));
    EXPECT_EQ(overlay->Image1->picture().size(), QSize(kW, kH));
    EXPECT_EQ(desk->captureCount, 1);
    EXPECT_TRUE(PictureIs(*overlay, Nothing()));
    EXPECT_TRUE(overlay->FCrossMode);
    EXPECT_FALSE(overlay->FDragging);
    // (-1, -1) lies off the picture and means that no crosshair has been drawn yet.
    EXPECT_EQ(QPoint(overlay->FCrossX, overlay->FCrossY), QPoint(-1, -1));

    desk->fillRect(0, 0, kW, kH, 0xFFFFFF); // later changes do not show
    move({5, 5});
    // The second move has to restore the pixels under the first crosshair. Taken from the live
    // desktop they would now be white, and the comparison would fail.
    move({6, 7});
    EXPECT_EQ(desk->captureCount, 1);
    EXPECT_TRUE(PictureIs(*overlay, CrossAt(6, 7)));
}

TEST_F(OverlayTest, CrosshairFollowsThePointer) {
    // (11, 20) comes twice because inverting the same lines again would wipe the crosshair out.
    // The others reach column 0, row 0 and the last pixel, (159, 119).
    const QPoint path[] = {{10, 20}, {11, 20}, {11, 20}, {0, 1}, {1, 0}, {kW - 1, kH - 1}, {80, 3}};
    for (QPoint at : path) {
        move(at);
        EXPECT_TRUE(PictureIs(*overlay, CrossAt(at.x(), at.y()))) << at.x() << "," << at.y();
        EXPECT_EQ(QPoint(overlay->FCrossX, overlay->FCrossY), at);
    }
    release(Qt::LeftButton, {80, 3}); // a release while aiming does nothing
    EXPECT_TRUE(stillOpen());
    EXPECT_TRUE(overlay->FCrossMode);
    EXPECT_TRUE(PictureIs(*overlay, CrossAt(80, 3)));
}

TEST_F(OverlayTest, RectangleFollowsTheDrag) {
    move({30, 40});
    press(Qt::LeftButton, {30, 40});
    EXPECT_TRUE(PictureIs(*overlay, Nothing())); // crosshair gone, no rectangle yet
    EXPECT_TRUE(overlay->FDragging);
    EXPECT_FALSE(overlay->FCrossMode);

    // Seen from (30, 40), the corner goes down-right, up-left, one pixel away, straight down with
    // no width, and to a height of one. The start must stay put through all of them, even when it
    // is no longer the top left corner.
    const QPoint path[] = {{70, 90}, {10, 5}, {31, 41}, {30, 90}, {100, 41}};
    for (QPoint at : path) {
        move(at);
        EXPECT_TRUE(PictureIs(*overlay, OutlineOf(30, 40, at.x(), at.y())))
            << at.x() << "," << at.y();
        EXPECT_EQ(QPoint(overlay->FLastX, overlay->FLastY), at);
        EXPECT_EQ(QPoint(overlay->FStartX, overlay->FStartY), QPoint(30, 40));
    }
    release(Qt::LeftButton, {100, 41});
    EXPECT_TRUE(accepted());
    EXPECT_FALSE(overlay->FDragging);
    EXPECT_TRUE(PictureIs(*overlay, OutlineOf(30, 40, 100, 41))); // left as it was
}

TEST_F(OverlayTest, EachDragEndsWithItsCorners) {
    enum Ending { Release, SecondButton };
    // `to` is where the drag ends, which need not be the last move. "release off the last move"
    // moves to (40, 40) but releases at (42, 41), and the end must be (42, 41).
    struct Case {
        const char* name;
        Qt::MouseButton button;
        QPoint from;
        std::vector<QPoint> moves;
        Ending ending;
        QPoint to;
    };
    const Case cases[] = {
        {"down and right", Qt::LeftButton, {10, 20}, {{50, 60}}, Release, {50, 60}},
        {"up and left", Qt::RightButton, {100, 90}, {{60, 50}, {20, 15}}, Release, {20, 15}},
        {"no move", Qt::MiddleButton, {55, 66}, {}, Release, {55, 66}},
        {"release off the last move", Qt::LeftButton, {10, 10}, {{40, 40}}, Release, {42, 41}},
        {"second button", Qt::LeftButton, {5, 6}, {{70, 80}}, SecondButton, {70, 80}},
        {"second button at once", Qt::RightButton, {9, 9}, {}, SecondButton, {9, 9}},
        {"beyond the top left", Qt::LeftButton, {10, 10}, {{-5, -7}}, Release, {-5, -7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh overlay, since the one before it has already been accepted.
        open();
        press(c.button, c.from);
        for (QPoint at : c.moves)
            move(at);
        if (c.ending == Release) {
            release(c.button, c.to);
        } else {
            // Must differ from the button that is held: right for a left drag, left for any other.
            const Qt::MouseButton other =
                c.button == Qt::LeftButton ? Qt::RightButton : Qt::LeftButton;
            press(other, c.to);
            // Complete, but shown until both buttons are up: closed now, the
            // overlay would let their releases go to the window below.
            EXPECT_EQ(overlay->result(), QDialog::Accepted);
            EXPECT_TRUE(overlay->isVisible());
            move(c.to + QPoint(9, 9)); // the rectangle stays as it ended
            // The outline stays where the last move drew it. With no move it is the empty one at
            // the press, (9, 9) to (9, 9).
            const QPoint last = c.moves.empty() ? c.from : c.moves.back();
            EXPECT_TRUE(PictureIs(*overlay, OutlineOf(c.from.x(), c.from.y(), last.x(), last.y())));
            // A third button clicked meanwhile must neither close the overlay nor count as one of
            // the two releases it waits for. Both second-button cases drag with left or right, so
            // this is the middle button.
            press(c.button == Qt::MiddleButton ? Qt::LeftButton : Qt::MiddleButton, c.to);
            release(c.button == Qt::MiddleButton ? Qt::LeftButton : Qt::MiddleButton, c.to);
            // One of the two buttons is still down after this, so the overlay stays. The shifted
            // positions here and in the last release show that neither moves the recorded end away
            // from c.to.
            release(other, c.to + QPoint(3, 3));
            EXPECT_TRUE(overlay->isVisible());
            release(c.button, c.to + QPoint(5, 5));
        }
        EXPECT_TRUE(accepted());
        EXPECT_FALSE(overlay->FDragging);
        EXPECT_EQ(QPoint(overlay->FStartX, overlay->FStartY), c.from);
        // Kept as dragged, neither ordered nor clipped: "beyond the top left" ends at (-5, -7).
        // Ordering shows only in the edges that CaptureScope checks.
        EXPECT_EQ(QPoint(overlay->FEndX, overlay->FEndY), c.to);
    }
}

// On a mid-grey screen the complement (128 against 127) would not show.
TEST_F(OverlayTest, CrosshairAndRectangleShowOnGrey) {
    desk->fillRect(0, 0, kW, kH, 0x808080);
    // SetUp's overlay still holds the pattern, so a new one is opened to take a snapshot of the
    // grey.
    open();
    // True only if every channel is at least 100 away from 128, that is 28 or less, or 228 or
    // more. A plain complement gives 127, a distance of 1.
    auto farFromGrey = [&](QPoint at) {
        const QRgb c = overlay->Image1->picture().pixel(at);
        return std::abs(qRed(c) - 128) >= 100 && std::abs(qGreen(c) - 128) >= 100 &&
               std::abs(qBlue(c) - 128) >= 100;
    };
    move({40, 30});
    // (40, 5) is on the vertical line only, (100, 30) on the horizontal one only, so each line is
    // tested by itself.
    EXPECT_TRUE(farFromGrey({40, 5}));
    EXPECT_TRUE(farFromGrey({100, 30}));
    press(Qt::LeftButton, {40, 30});
    move({90, 70});
    EXPECT_TRUE(farFromGrey({60, 30}));
    // The right and bottom edges are exclusive: a drag from x = 40 to x = 90 has its right border
    // in column 89.
    EXPECT_TRUE(farFromGrey({89, 50}));
    EXPECT_FALSE(farFromGrey({60, 50})); // inside: as it was
    move({50, 40});                      // drawing again erases
    EXPECT_FALSE(farFromGrey({89, 50}));
    release(Qt::LeftButton, {50, 40});
}

TEST_F(OverlayTest, KeysOtherThanEscAndAltF4DoNothing) {
    // F4 alone and with Ctrl show that only Alt makes it close. Return, Enter and Ctrl+Period are
    // here because QDialog itself can act on them: the first two press a default button, and the
    // last is the cancel shortcut on macOS.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Return, {}}, {Qt::Key_Enter, Qt::KeypadModifier},
        {Qt::Key_Space, {}},  {Qt::Key_A, {}},
        {Qt::Key_F4, {}},     {Qt::Key_F4, Qt::ControlModifier},
        {Qt::Key_Tab, {}},    {Qt::Key_Period, Qt::ControlModifier},
    };
    auto typeAll = [&] {
        for (const auto& [key, mods] : keys) {
            // Looked up again for each key, as Tab may move the focus. With no focus widget the
            // overlay gets the key itself.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget()
                                                          : static_cast<QWidget*>(overlay.get());
            QTest::keyClick(target, key, mods);
            EXPECT_TRUE(stillOpen()) << "key " << std::hex << key;
        }
    };
    move({20, 30});
    typeAll();
    EXPECT_TRUE(overlay->FCrossMode);
    EXPECT_TRUE(PictureIs(*overlay, CrossAt(20, 30)));

    press(Qt::LeftButton, {20, 30});
    move({40, 50});
    typeAll();
    EXPECT_TRUE(overlay->FDragging);
    EXPECT_TRUE(PictureIs(*overlay, OutlineOf(20, 30, 40, 50)));
    release(Qt::LeftButton, {40, 50});
    EXPECT_TRUE(accepted());
}

// One line on the overlay says what to do; it takes no clicks, so the
// rectangle can be dragged over it too.
TEST_F(OverlayTest, OneLineSaysWhatToDo) {
    // Fatal, because the lines below dereference the pointer.
    ASSERT_NE(overlay->Hint, nullptr);
    EXPECT_TRUE(overlay->Hint->isVisible());
    EXPECT_EQ(overlay->Hint->text(),
              "Drag a rectangle over the part of the screen to search; Esc cancels.");
    EXPECT_TRUE(overlay->Hint->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(overlay->Hint->y(), 0);
}

// Expected repaint for crosshair columns: one pixel wide and the full height of the screen.
// rowLines is the same for rows.
QRegion columnLines(std::initializer_list<int> xs) {
    QRegion r;
    for (int x : xs)
        r += QRect(x, 0, 1, kH);
    return r;
}
QRegion rowLines(std::initializer_list<int> ys) {
    QRegion r;
    for (int y : ys)
        r += QRect(0, y, kW, 1);
    return r;
}
// A one-pixel frame: the rectangle minus itself shrunk by one pixel on every side. Outline(25, 35,
// 60, 70) is 35 by 35 less an inner 33 by 33, leaving columns 25 and 59 and rows 35 and 69. The
// corners must be given in order.
QRegion Outline(int l, int t, int r, int b) {
    return QRegion(l, t, r - l, b - t) - QRegion(l + 1, t + 1, r - l - 2, b - t - 2);
}

TEST_F(OverlayTest, AMoveRepaintsOnlyWhatChanged) {
    PaintLog log(overlay->Image1);
    // Clears out the paints caused by opening, so the first NextPaint holds the first move alone.
    FlushPaints(*overlay->Image1, log);
    move({20, 30});
    EXPECT_EQ(NextPaint(log), columnLines({20}) + rowLines({30}));

    move({25, 35});
    // The old lines are repainted to erase them and the new ones to show them, both in one update.
    EXPECT_EQ(NextPaint(log), columnLines({20, 25}) + rowLines({30, 35}));

    press(Qt::LeftButton, {25, 35});
    // The press only erases the crosshair. The rectangle is still empty and adds nothing.
    EXPECT_EQ(NextPaint(log), columnLines({25}) + rowLines({35}));

    move({60, 70});
    EXPECT_EQ(NextPaint(log), Outline(25, 35, 60, 70));

    move({50, 90});
    // Two frames, not their bounding box: the pixels inside must not be repainted.
    EXPECT_EQ(NextPaint(log), Outline(25, 35, 60, 70) + Outline(25, 35, 50, 90));
}

// "Capture Scope" in a window on the fake desktop. The overlay's modal loop
// runs the test's actions from a queued call.
class WatchedDesktop : public FakeDesktop {
public:
    std::function<void()> onCapture;
    CaptureResult capture(int32_t left, int32_t top, int32_t width, int32_t height, uint8_t* bits,
                          int32_t lineWidth) override {
        // Runs before the copy, so the hook sees the program as it is at the moment of the
        // snapshot. An empty hook is skipped.
        if (onCapture)
            onCapture();
        return FakeDesktop::capture(left, top, width, height, bits, lineWidth);
    }
};

// Hidden top-level widgets are listed too, so an overlay that was closed but not destroyed still
// counts.
int OverlaysAlive() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<TfmCopy*>(w) != nullptr;
    return n;
}

class CaptureScope : public ::testing::Test {
protected:
    void SetUp() override {
        FillPattern(*desk, 200, 150);
        ReadScreenSize();
        window = std::make_unique<QWidget>();
        // Adding it to the layout gives it to the window, which deletes it. After window.reset()
        // this pointer must not be used.
        frame = new TfrmDefine;
        (new QVBoxLayout(window.get()))->addWidget(frame);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        desk->onCapture = [this] {
            visibleAtCapture = window->isVisible();
            sleepsAtCapture = desk->sleeps;
        };
    }
    void TearDown() override {
        ParkPointer(window.get());
        window.reset();
    }

    // Presses "Capture Scope"; `during` acts on the open overlay.
    void capture(const std::function<void(TfmCopy&)>& during) {
        bool ran = false;
        // Queued before the click, because click() does not return until the overlay's modal loop
        // has ended. The timer fires inside that loop, while the locals captured by reference are
        // still alive.
        QTimer::singleShot(0, [&] {
            TfmCopy* overlay = OpenOverlay();
            // A failure here leaves only the lambda. `ran` then stays false, and the check after
            // the click fails as well.
            ASSERT_NE(overlay, nullptr);
            ran = true;
            EXPECT_EQ(overlay->parentWidget(), nullptr);
            EXPECT_TRUE(overlay->isModal());
            visibleDuring = window->isVisible();
            pickUpDuring = frame->timerSetPoint->isActive();
            during(*overlay);
            if (overlay->isVisible()) { // never leave the modal loop hanging
                ADD_FAILURE() << "the overlay stayed open";
                overlay->reject();
            }
        });
        frame->Button1->click();
        EXPECT_TRUE(ran);
        EXPECT_EQ(OverlaysAlive(), 0);
        EXPECT_TRUE(window->isVisible());
    }
    static void drag(TfmCopy& overlay, QPoint from, QPoint to) {
        QTest::mouseMove(overlay.Image1, from);
        QTest::mousePress(overlay.Image1, Qt::LeftButton, {}, from);
        QTest::mouseMove(overlay.Image1, to);
        QTest::mouseRelease(overlay.Image1, Qt::LeftButton, {}, to);
    }
    QStringList edges() const {
        return {frame->edColorL->text(), frame->edColorT->text(), frame->edColorR->text(),
                frame->edColorB->text()};
    }

    FakeDesktopScopeOf<WatchedDesktop> watched;
    WatchedDesktop* desk = watched.get();
    std::unique_ptr<QWidget> window;
    TfrmDefine* frame = nullptr;
    // This flag and the two below start at the opposite of what the test expects, so a hook or
    // action that never ran cannot pass.
    bool visibleAtCapture = true;
    std::vector<int32_t> sleepsAtCapture;
    bool visibleDuring = true;
    bool pickUpDuring = false;
};

TEST_F(CaptureScope, DragWritesTheCornersAndTheWindowComesBack) {
    frame->btnCaptureColorClick(); // a colour pick-up is running
    capture([](TfmCopy& overlay) { drag(overlay, {120, 90}, {30, 20}); });
    // Left and top are the smaller coordinates: min(120, 30) = 30 and min(90, 20) = 20. The
    // release point supplies both here.
    EXPECT_EQ(edges(), QStringList({"30", "20", "120", "90"}));
    EXPECT_FALSE(visibleAtCapture);
    // The list is copied as the capture begins, so the one sleep of 200 comes before the snapshot.
    EXPECT_EQ(sleepsAtCapture, std::vector<int32_t>{200});
    EXPECT_EQ(desk->captureCount, 1);
    EXPECT_FALSE(visibleDuring);
    EXPECT_TRUE(pickUpDuring);
    EXPECT_TRUE(frame->timerSetPoint->isActive());
    EXPECT_TRUE(frame->CaptureColor());
    EXPECT_TRUE(frame->rbFulll->isChecked()); // the scope is not selected by capturing
}

// A scope dragged up or left is the same rectangle: left <= right and
// top <= bottom, or a run on it would never find anything.
TEST_F(CaptureScope, TheEdgesAreTheDraggedCornersOrdered) {
    struct Case {
        const char* name;
        QPoint from, to;
        QStringList ltrb;
    };
    // The last two diagonals need x and y sorted separately. From (15, 80) to (70, 25), left comes
    // from the press and top from the release; swapping whole corners could not give 15, 25, 70,
    // 80.
    const Case cases[] = {
        {"down and right", {10, 20}, {50, 60}, {"10", "20", "50", "60"}},
        {"up and left", {50, 60}, {10, 20}, {"10", "20", "50", "60"}},
        {"down and left", {90, 5}, {40, 70}, {"40", "5", "90", "70"}},
        {"up and right", {15, 80}, {70, 25}, {"15", "25", "70", "80"}},
        {"a single point", {33, 44}, {33, 44}, {"33", "44", "33", "44"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        capture([&](TfmCopy& overlay) { drag(overlay, c.from, c.to); });
        EXPECT_EQ(edges(), c.ltrb);
    }
}

TEST_F(CaptureScope, NoRectangleLeavesTheEdgesAlone) {
    const std::pair<const char*, std::function<void(TfmCopy&)>> endings[] = {
        {"reject", [](TfmCopy& o) { o.reject(); }},
        {"close", [](TfmCopy& o) { o.close(); }},
        {"Esc", [](TfmCopy& o) { QTest::keyClick(&o, Qt::Key_Escape); }},
        {"Alt+F4", [](TfmCopy& o) { QTest::keyClick(&o, Qt::Key_F4, Qt::AltModifier); }},
        {"Esc while aiming",
         [](TfmCopy& o) {
             QTest::mouseMove(o.Image1, {30, 30});
             QTest::keyClick(&o, Qt::Key_Escape);
         }},
        {"Esc while dragging, closed when the button comes up",
         [](TfmCopy& o) {
             QTest::mousePress(o.Image1, Qt::LeftButton, {}, {10, 10});
             QTest::mouseMove(o.Image1, {50, 50});
             // Esc during a drag cancels at once but hides the overlay only when the button comes
             // up.
             QTest::keyClick(&o, Qt::Key_Escape);
             EXPECT_TRUE(o.isVisible()); // the release must not reach another window
             QTest::mouseRelease(o.Image1, Qt::LeftButton, {}, {60, 60});
             EXPECT_FALSE(o.isVisible());
         }},
        {"close while dragging",
         [](TfmCopy& o) {
             QTest::mousePress(o.Image1, Qt::LeftButton, {}, {10, 10});
             QTest::mouseMove(o.Image1, {50, 50});
             // Unlike Esc, close() hides the overlay at once, so the left button is still down
             // when the case ends.
             o.close();
         }},
    };
    for (const auto& [name, ending] : endings) {
        SCOPED_TRACE(name);
        // Set afresh for each ending, so an edge written by one case cannot affect the next.
        for (QLineEdit* e : {frame->edColorL, frame->edColorT, frame->edColorR, frame->edColorB})
            e->setText("7");
        capture(ending);
        EXPECT_EQ(edges(), QStringList({"7", "7", "7", "7"}));
    }
    QTest::mouseRelease(window.get(), Qt::LeftButton); // the button held at the close
}

TEST_F(CaptureScope, EdgesAreWrittenWholeBeyondTheLengthLimit) {
    // Wide enough for five-digit coordinates, one digit more than the fields let a user type.
    FillPattern(*desk, 11000, 6);
    // QLineEdit cuts setText() to maxLength, so under the limit of 4 the left edge would read
    // "1000".
    capture([](TfmCopy& overlay) { drag(overlay, {10000, 1}, {10999, 5}); });
    EXPECT_EQ(edges(), QStringList({"10000", "1", "10999", "5"}));
    capture([](TfmCopy& overlay) { drag(overlay, {3, 4}, {-12, -1}); }); // no key filter
    EXPECT_EQ(edges(), QStringList({"-12", "-1", "3", "4"}));

    // The limit is for what the user types, and it holds again once the text fits.
    capture([](TfmCopy& overlay) { drag(overlay, {10500, 0}, {10600, 2}); });
    EXPECT_EQ(frame->edColorL->text(), "10500");
    frame->edColorL->setFocus();
    // Typing replaces the selected "10500", and the field stops after four of the six digits.
    frame->edColorL->selectAll();
    QTest::keyClicks(frame->edColorL, "123456");
    EXPECT_EQ(frame->edColorL->text(), "1234");
    EXPECT_EQ(frame->edColorL->maxLength(), 4);
}

// The main window is hidden while the overlay closes: the program must not
// take that for its last window closing and end.
TEST_F(CaptureScope, TheProgramGoesOnAfterTheOverlay) {
    const std::function<void(TfmCopy&)> endings[] = {
        [](TfmCopy& o) { drag(o, QPoint(1, 2), QPoint(3, 4)); },
        [](TfmCopy& o) { o.close(); },
    };
    for (const auto& ending : endings) {
        QTimer::singleShot(0, [&] {
            capture(ending);
            // Queued only after capture() has returned. Had closing the overlay ended the program,
            // exec() would have returned 0 instead of 42.
            QTimer::singleShot(0, [] { QCoreApplication::exit(42); });
        });
        EXPECT_EQ(QApplication::exec(), 42);
        EXPECT_TRUE(window->isVisible());
    }
}

} // namespace
} // namespace huetap::test
