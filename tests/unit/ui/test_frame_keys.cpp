// The key filter of the numeric edit boxes and the spinners.

#include "support/FrameTestApp.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace huetap::test {
namespace {

using KeyFilter = FrameTest;

TEST_F(KeyFilter, LetsThroughDigitsBackspaceLineFeedAndReturnOnly) {
    // The last and third last entries are digits in Unicode but not in ASCII. QChar::isDigit()
    // would accept them, so the filter has to compare with '0' to '9'.
    const std::pair<char16_t, bool> cases[] = {
        {u'0', true},  {u'5', true},  {u'9', true},    {8, true},       {10, true},
        {13, true},    {u'a', false}, {u'Z', false},   {u' ', false},   {u'-', false},
        {u'+', false}, {u'$', false}, {u'.', false},   {1, false},      {9, false},
        {27, false},   {127, false},  {0x0663, false}, {0x00E9, false}, {0xFF11, false},
    };
    for (const auto& [c, passes] : cases) {
        // The filter answers through the character it is given: one that passes stays as it is, a
        // refused one becomes the null QChar. So '5' comes back as '5' and 'a' as U+0000.
        QChar key(c);
        frame->edPXKeyPress(frame->edSimilar, key);
        EXPECT_EQ(key, passes ? QChar(c) : QChar()) << "U+" << std::hex << int(c);
    }
}

// Typing one character into an emptied box.
QString typed(QLineEdit* edit, char c) {
    // clear() sends no key event and so works whatever the filter does. Starting empty, the result
    // is either the one character or nothing.
    edit->clear();
    QTest::keyClick(edit, c);
    return edit->text();
}

TEST_F(KeyFilter, FiltersExactlyTheTenNumericBoxes) {
    const QLineEdit* filtered[] = {frame->edSimilar, frame->edStopTimes, frame->edColorL,
                                   frame->edColorR,  frame->edColorT,    frame->edColorB,
                                   frame->edIntHour, frame->edIntMinute, frame->edIntSecond,
                                   frame->edIntTen};
    const std::string characters = "059a- +$";
    // Walks over every edit box in the frame instead of a fixed list, so a box that is filtered by
    // mistake fails as surely as one that is not filtered.
    for (QLineEdit* edit : frame->findChildren<QLineEdit*>()) {
        // A read-only box refuses typing with or without the filter, so it could tell nothing
        // here.
        if (edit->isReadOnly())
            continue;
        const bool filters =
            std::find(std::begin(filtered), std::end(filtered), edit) != std::end(filtered);
        for (char c : characters) {
            const bool digit = c >= '0' && c <= '9';
            // For example 'a' leaves edIntHour empty but appears in lblRanB, which has a spinner
            // yet is not filtered. Digits must appear in both.
            EXPECT_EQ(typed(edit, c), (filters && !digit) ? "" : QString(QChar(c)))
                << edit->objectName().toStdString() << " '" << c << "'";
        }
    }
    // Counts the read-only boxes too. A new edit box breaks this number, a reminder to decide
    // whether it belongs in the filtered list.
    EXPECT_EQ(frame->findChildren<QLineEdit*>().size(), 14); // 10 filtered, 2 random, 2 colour
}

TEST_F(KeyFilter, EditingKeysStillWork) {
    QLineEdit* edit = frame->edStopTimes;
    // setText() does not pass through the key filter, so the starting text is certain.
    edit->setText("123");
    edit->setCursorPosition(3);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "12");
    QTest::keyClick(edit, Qt::Key_Home); // no character: not filtered
    // Home has put the cursor before the 1 of "12", so Delete takes the 1 and leaves "2".
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), "2");
    // Return carries character 13, which the filter lets through, so the box still reports it
    // once.
    QSignalSpy returns(edit, &QLineEdit::returnPressed);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(returns.count(), 1);
}

// The keys that move the focus or edit, with the texts X gives them, pass
// the filter of every numeric box, so the window can be used from the
// keyboard: Tab leaves each box forward, Shift+Tab comes back to it.
TEST_F(KeyFilter, TabLeavesEveryNumericBoxAndDeleteEdits) {
    QWidget window;
    // The window becomes the frame's parent for this test, since focus only moves inside an active
    // window. As a parent it would also delete the frame, which is why the frame is taken out
    // again at the end.
    frame->setParent(&window);
    window.show();
    window.activateWindow();
    // Until the window is active, QApplication::focusWidget() does not name the box, and the
    // checks below would fail for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QLineEdit* boxes[] = {frame->edSimilar, frame->edStopTimes, frame->edColorL,
                          frame->edColorR,  frame->edColorT,    frame->edColorB,
                          frame->edIntHour, frame->edIntMinute, frame->edIntSecond,
                          frame->edIntTen};
    for (QLineEdit* box : boxes) {
        const std::string name = box->objectName().toStdString();
        box->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), box) << name;
        // The Tab arrives with character 9 as its text, which edPXKeyPress refuses when asked
        // directly. Focus must move all the same, so the key may not be swallowed on account of
        // its text.
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_Tab, "\t", {});
        QWidget* next = QApplication::focusWidget();
        EXPECT_NE(next, box) << name << ": Tab stays";
        EXPECT_TRUE(next && frame->isAncestorOf(next)) << name;
        // EXPECT does not stop the test, so a lost focus would otherwise send the key to a null
        // widget.
        if (next)
            QTest::sendKeyEvent(QTest::Click, next, Qt::Key_Backtab, "\t", Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), box) << name << ": Shift+Tab does not come back";

        box->setText("1");
        box->setCursorPosition(0);
        // Delete carries character 127, also refused by the filter itself, yet it must remove the
        // "1" after the cursor.
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_Delete, QString(QChar(127)), {});
        EXPECT_EQ(box->text(), "") << name << ": Delete";
    }
    // Must come before the window is destroyed: the fixture owns the frame, and a parent that
    // still held it would delete it as well.
    frame->setParent(nullptr);
}

TEST_F(KeyFilter, ControlCharactersAreDropped) {
    QLineEdit* edit = frame->edColorL;
    edit->setText("12");
    edit->selectAll();
    // Ctrl+X carries the control character 0x18 as its text. The filter refuses it, so the
    // selected "12" stays.
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_X, QString(QChar(0x18)), Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "12"); // the cut never reaches the box
    // The same key in a box without the filter is the counter-check: it shows that the event sent
    // here really does cut.
    frame->lblRanB->setText("12");
    frame->lblRanB->selectAll();
    QTest::sendKeyEvent(QTest::Click, frame->lblRanB, Qt::Key_X, QString(QChar(0x18)),
                        Qt::ControlModifier);
    EXPECT_EQ(frame->lblRanB->text(), ""); // unfiltered: cut as usual
}

// The editing shortcuts work in the filtered boxes; a pasted text that is
// not all digits is refused as typed text would be, also where it comes
// into the box without the paste check.
class EditingShortcuts : public FrameTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(EditingShortcuts, SelectCopyPasteUndo) {
    QLineEdit* box = frame->findChild<QLineEdit*>(GetParam());
    ASSERT_NE(box, nullptr);
    frame->show();
    box->setFocus();
    box->setText("1");
    box->end(false);
    auto press = [&](Qt::Key key, QChar text) {
        QTest::sendKeyEvent(QTest::Click, box, key, QString(text), Qt::ControlModifier);
    };
    press(Qt::Key_A, QChar(1));
    EXPECT_EQ(box->selectedText(), "1");
    press(Qt::Key_C, QChar(3));
    EXPECT_EQ(QApplication::clipboard()->text(), "1");
    QApplication::clipboard()->setText("7");
    press(Qt::Key_V, QChar(0x16));
    EXPECT_EQ(box->text(), "7");
    press(Qt::Key_Z, QChar(0x1A));
    EXPECT_EQ(box->text(), "1");
    box->end(false);
    for (const char* refused : {"a", "b2", "-4", "+5"}) {
        QApplication::clipboard()->setText(refused);
        press(Qt::Key_V, QChar(0x16));
        EXPECT_EQ(box->text(), "1") << refused;
        box->paste(); // straight into the box, past the paste check
        EXPECT_EQ(box->text(), "1") << refused;
    }
    frame->hide();
}

INSTANTIATE_TEST_SUITE_P(Boxes, EditingShortcuts,
                         ::testing::Values("edSimilar", "edStopTimes", "edColorL", "edColorR",
                                           "edColorT", "edColorB", "edIntHour", "edIntMinute",
                                           "edIntSecond", "edIntTen"));

TEST_F(KeyFilter, LengthLimitsStopTyping) {
    frame->edIntTen->clear();
    QTest::keyClicks(frame->edIntTen, "123");
    EXPECT_EQ(frame->edIntTen->text(), "1");
    frame->edColorR->clear();
    QTest::keyClicks(frame->edColorR, "123456");
    EXPECT_EQ(frame->edColorR->text(), "1234");
    frame->edSimilar->clear();
    QTest::keyClicks(frame->edSimilar, "12345678901");
    // The limit is on length, not on value: all eleven digits stay although the spinner of this
    // box ends at 100.
    EXPECT_EQ(frame->edSimilar->text(), "12345678901");
}

struct SpinnerCase {
    TUpDown* spinner;
    QLineEdit* edit;
    // `position` is where the spinner stands in a new frame, before any step.
    int min, max, increment, position;
};

class Spinners : public FrameTest {
protected:
    // Built anew on each call, because the pointers belong to the frame of the running test.
    std::vector<SpinnerCase> all() {
        auto& f = *frame;
        return {
            {f.UpDown9, f.edSimilar, 60, 100, 5, 100}, {f.UpDown6, f.edStopTimes, 1, 32766, 1, 1},
            {f.UpDown1, f.edIntHour, 0, 23, 1, 0},     {f.UpDown2, f.edIntMinute, 0, 59, 1, 0},
            {f.UpDown3, f.edIntSecond, 0, 59, 1, 1},   {f.UpDown4, f.edIntTen, 0, 9, 1, 0},
            {f.UpDown5, f.lblRanB, 0, 999, 1, 1},      {f.UpDown10, f.lblRanE, 0, 999, 1, 5},
        };
    }
    void click(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
};

TEST_F(Spinners, ServeTheirBoxesWithTheirRanges) {
    for (const SpinnerCase& c : all()) {
        const std::string name = c.spinner->objectName().toStdString();
        EXPECT_EQ(c.spinner->associate(), c.edit) << name;
        EXPECT_EQ(c.spinner->minimum(), c.min) << name;
        EXPECT_EQ(c.spinner->maximum(), c.max) << name;
        EXPECT_EQ(c.spinner->increment(), c.increment) << name;
        EXPECT_EQ(c.spinner->position(), c.position) << name;
        // The box must show the spinner's position from the start, not only after the first step.
        EXPECT_EQ(c.edit->text(), QString::number(c.position)) << name;
    }
}

TEST_F(Spinners, ButtonsStepWithoutWrapping) {
    frame->show();
    for (const SpinnerCase& c : all()) {
        const std::string name = c.spinner->objectName().toStdString();
        c.spinner->setPosition(c.max);
        // For edSimilar: 100 goes down to 95, two clicks up give 100 and again 100, then from 60 a
        // click down stays at 60 and one up gives 65.
        click(c.spinner->downButton());
        EXPECT_EQ(c.edit->text(), QString::number(c.max - c.increment)) << name;
        click(c.spinner->upButton());
        click(c.spinner->upButton());
        EXPECT_EQ(c.edit->text(), QString::number(c.max)) << name;
        c.spinner->setPosition(c.min);
        click(c.spinner->downButton());
        EXPECT_EQ(c.edit->text(), QString::number(c.min)) << name;
        click(c.spinner->upButton());
        EXPECT_EQ(c.edit->text(), QString::number(c.min + c.increment)) << name;
    }
}

TEST_F(Spinners, SimilarityStepsByFiveBetweenSixtyAndHundred) {
    QStringList seen;
    // Eight steps lead from 100 to 60; the last two must stay there instead of wrapping round to
    // 100.
    for (int i = 0; i < 10; ++i) {
        frame->UpDown9->stepDown();
        seen << frame->edSimilar->text();
    }
    EXPECT_EQ(seen, QStringList({"95", "90", "85", "80", "75", "70", "65", "60", "60", "60"}));
}

TEST_F(Spinners, LargeCountsHaveNoThousandsSeparator) {
    // The step from 999 to 1000 is the first at which a locale could put in a separator.
    frame->UpDown6->setPosition(999);
    frame->UpDown6->stepUp();
    EXPECT_EQ(frame->edStopTimes->text(), "1000");
    frame->UpDown6->setPosition(32766);
    frame->UpDown6->stepUp();
    EXPECT_EQ(frame->edStopTimes->text(), "32766");
}

TEST_F(Spinners, UpAndDownKeysStepWhileTheBoxHasFocus) {
    QTest::keyClick(frame->edSimilar, Qt::Key_Down);
    EXPECT_EQ(frame->edSimilar->text(), "95");
    QTest::keyClick(frame->edSimilar, Qt::Key_Up);
    // The first Up returns to 100, the second meets the maximum and changes nothing.
    QTest::keyClick(frame->edSimilar, Qt::Key_Up);
    EXPECT_EQ(frame->edSimilar->text(), "100");
    QTest::keyClick(frame->edIntSecond, Qt::Key_Up);
    EXPECT_EQ(frame->edIntSecond->text(), "2");
    QTest::keyClick(frame->lblRanE, Qt::Key_Down);
    EXPECT_EQ(frame->lblRanE->text(), "4");
    QTest::keyClick(frame->edColorL, Qt::Key_Up); // no spinner: the box keeps its text
    EXPECT_EQ(frame->edColorL->text(), "0");
}

TEST_F(Spinners, StepFromTypedNumberInRangeElseFromOwnPosition) {
    struct Case {
        const char* text;
        bool up;
        const char* expected;
    };
    // Position is 0 to start with; each step leaves it at its result.
    const Case cases[] = {
        {"30", true, "31"},   // a number in range is the base
        {"75", true, "32"},   // beyond the range: the spinner's own position (31)
        {"abc", false, "31"}, // not a number: the same
        {"", true, "32"},     {"-4", false, "31"},
        {"07", true, "8"}, // a leading zero reads as the number
    };
    // The order of the cases matters, as they share one spinner: "75" is above 59, so the step
    // starts from the 31 left by the first case and gives 32, and "abc" then steps down from 32 to
    // 31.
    for (const Case& c : cases) {
        frame->edIntMinute->setText(c.text);
        QTest::keyClick(frame->edIntMinute, c.up ? Qt::Key_Up : Qt::Key_Down);
        EXPECT_EQ(frame->edIntMinute->text(), c.expected) << "'" << c.text << "'";
        // The position has to follow the text, since the next case may start from it.
        EXPECT_EQ(QString::number(frame->UpDown2->position()), c.expected);
    }
}

TEST_F(Spinners, TypingDoesNotClamp) {
    frame->edIntMinute->clear();
    QTest::keyClicks(frame->edIntMinute, "75");
    EXPECT_EQ(frame->edIntMinute->text(), "75");
    // Typing alone does not reach the spinner: 75 is above its maximum of 59, yet the text stays
    // and the position is still 0. The number is only looked at on the next step.
    EXPECT_EQ(frame->UpDown2->position(), 0);
}

} // namespace
} // namespace huetap::test
