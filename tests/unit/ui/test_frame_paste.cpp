// Text pasted into the ten numeric edit boxes: a number keeps its digits and
// loses the blanks around it; any other character, or more digits than the
// box takes, refuses the whole paste, and a word next to the box says why.
// By the paste keys, the context menu and a drop; the middle button's paste
// is in tests/x11 (this platform has no selection).

#include "support/FrameTestApp.h"
#include "ui/NumberPaste.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

namespace huetap::test {
namespace {

const char* const kNotDigits = "Not pasted: only the digits 0 to 9 go in this box.";

TEST(CheckPaste, KeepsANumberWithoutItsBlanksAndRefusesAnythingElse) {
    struct Row {
        QString pasted;
        int room, limit;
        const char* digits;
        const char* refusal;
    };
    const Row rows[] = {
        {"7", 2, 2, "7", ""},
        {" 7", 2, 2, "7", ""},
        {"42\n", 2, 2, "42", ""},
        {"\t 12 \r\n", 4, 4, "12", ""},
        {"007", 4, 4, "007", ""},
        {"1a2", 4, 4, "", kNotDigits},
        {"1 2", 4, 4, "", kNotDigits},
        {"-4", 4, 4, "", kNotDigits},
        {"+5", 4, 4, "", kNotDigits},
        {"$1F", 4, 4, "", kNotDigits},
        {"1,000", 32767, 32767, "", kNotDigits},
        {QString(QChar(0x0663)), 4, 4, "", kNotDigits}, // an Arabic-Indic three
        {"   ", 4, 4, "", kNotDigits},
        {"123", 2, 2, "", "Not pasted: this box takes at most 2 digits."},
        {"12", 1, 2, "", "Not pasted: this box takes at most 2 digits."}, // one kept
        {"5", 0, 1, "", "Not pasted: this box takes at most 1 digit."},
        {"", 2, 2, "", ""}, // nothing to paste
    };
    for (const Row& r : rows) {
        const PasteCheck check = CheckPaste(r.pasted, r.room, r.limit);
        EXPECT_EQ(check.digits, r.digits) << r.pasted.toStdString();
        EXPECT_EQ(check.refusal, r.refusal) << r.pasted.toStdString();
    }
}

class Pastes : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        frame->show();
    }
    QLabel* notice() const { return frame->Pastes()->Notice(); }
    static void pasteKeys(QLineEdit* box, const QString& text) {
        QApplication::clipboard()->setText(text);
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_V, QString(QChar(0x16)),
                            Qt::ControlModifier);
    }
};

TEST_F(Pastes, ReplaceTheSelectionOrGoInAtTheCursor) {
    QLineEdit* minutes = frame->edIntMinute;
    minutes->setText("12");
    minutes->selectAll();
    pasteKeys(minutes, " 34 ");
    EXPECT_EQ(minutes->text(), "34");
    QLineEdit* left = frame->edColorL;
    left->setText("12");
    left->setCursorPosition(1);
    pasteKeys(left, "34");
    EXPECT_EQ(left->text(), "1342");
    EXPECT_FALSE(notice()->isVisible());
}

// The box keeps its text; the word stays until the box is typed in.
TEST_F(Pastes, ARefusedPasteLeavesTheBoxAsItWasAndSaysWhy) {
    QLineEdit* hours = frame->edIntHour;
    hours->setFocus();
    hours->setText("5");
    hours->end(false);
    pasteKeys(hours, "1a2");
    EXPECT_EQ(hours->text(), "5");
    ASSERT_TRUE(notice()->isVisible());
    EXPECT_EQ(notice()->text(), kNotDigits);
    // Inside the panel, just under or over the box.
    const QRect box(hours->mapTo(frame.get(), QPoint(0, 0)), hours->size());
    EXPECT_TRUE(frame->rect().contains(notice()->geometry()));
    EXPECT_TRUE(notice()->y() == box.bottom() + 1 || notice()->geometry().bottom() + 1 == box.y())
        << notice()->y() << " against " << box.y() << "," << box.bottom();

    hours->selectAll();
    pasteKeys(hours, "123");
    EXPECT_EQ(hours->text(), "5");
    EXPECT_EQ(notice()->text(), "Not pasted: this box takes at most 2 digits.");
    QTest::keyClick(hours, '3');
    EXPECT_FALSE(notice()->isVisible());
    EXPECT_EQ(hours->text(), "3");
}

TEST_F(Pastes, TheContextMenusPasteIsChecked) {
    QLineEdit* seconds = frame->edIntSecond;
    for (const auto& [pasted, expected, refused] :
         {std::tuple{" 9", "9", false}, {"1a2", "9", true}, {"123", "9", true}}) {
        SCOPED_TRACE(pasted);
        seconds->selectAll();
        QApplication::clipboard()->setText(pasted);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2),
                                    seconds->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(seconds, &menuEvent);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* paste = nullptr;
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QStringLiteral("&Paste")))
                paste = action;
        ASSERT_NE(paste, nullptr);
        paste->trigger();
        menu->close();
        EXPECT_EQ(seconds->text(), expected);
        EXPECT_EQ(notice()->isVisible(), refused);
    }
}

// A drop goes in where it falls, checked like any paste.
TEST_F(Pastes, ADropIsChecked) {
    QLineEdit* count = frame->edStopTimes;
    count->setText("1");
    auto drop = [&](const QString& text) {
        QMimeData data;
        data.setText(text);
        const QPoint at(count->width() - 2, count->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(count, &enter);
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(count, &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(drop(" 20\n"));
    EXPECT_EQ(count->text(), "120");
    drop("1a2");
    EXPECT_EQ(count->text(), "120");
    EXPECT_TRUE(notice()->isVisible());
}

} // namespace
} // namespace huetap::test
