// The settings frame as the user sees it: texts, grouping, tab order, limits,
// fonts and colours. HUETAP_SCREENSHOT=<file.png> also saves a picture of it,
// as the main window shows it; docs/images/settings-panel.png comes from
//   export QT_QPA_PLATFORM=xcb HUETAP_SCREENSHOT=$PWD/docs/images/settings-panel.png
//   scripts/with-xvfb.sh build/tests/unit/ui/ui_frame_looks

#include "support/FrameTestApp.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace huetap::test {
namespace {

using Looks = FrameTest;

// Asks for the text by control type, because QWidget has no common text property.
QString textOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    // Not an empty string, so that a widget of another type fails even where the expected text is
    // empty, as for edCl.
    return "<no text>";
}

TEST_F(Looks, EveryControlCarriesItsText) {
    const std::pair<const char*, const char*> texts[] = {
        {"GroupBox1", "Click Point"},
        {"GroupBox2", "Click Options"},
        {"GroupBox4", "Stop Options"},
        {"GroupBox5", "Click HotKey"},
        {"GroupBox3", "Click Interval"},
        {"GroupBox6", "Define Search Scope"},
        {"btnCaptureColor", "Start to capture color"},
        {"edCl", ""},
        {"edColor", "clBlack"},
        {"edSimilar", "100"},
        {"Label12", "Press any key to stop capture"},
        {"Label11", "Color Simliar:"},
        {"Label17", "%"},
        {"rbFulll", "Full screen to search"},
        {"rbPart", "Part screen to search"},
        {"Button1", "Capture Scope"},
        {"edColorL", "0"},
        {"edColorR", "1024"},
        {"edColorT", "0"},
        {"edColorB", "768"},
        {"Label13", "L:"},
        {"Label15", "R:"},
        {"Label14", "T:"},
        {"Label16", "B:"},
        {"Label6", "Mouse Button:"},
        {"Label7", "Mouse Action:"},
        {"rbStopClick", "Stop till repeat"},
        {"edStopTimes", "1"},
        {"rbStopOrder", "Stop till get command"},
        {"Label3", "times"},
        {"Label8", "Start Hotkey:"},
        {"Label4", "Ctrl +"},
        {"Label10", "Stop Hotkey:"},
        {"Label9", "Ctrl +"},
        {"edIntHour", "0"},
        {"edIntHourLabel", "Hours"},
        {"edIntMinute", "0"},
        {"edIntMinuteLabel", "Minutes"},
        {"edIntSecond", "1"},
        {"edIntSecondLabel", "Seconds"},
        {"edIntTen", "0"},
        {"edIntTenLabel", "1/10 S"},
        {"rbFixInt", "Fixed Interval"},
        {"rbRandInt", "Random Interval"},
        {"lblRanB", "1"},
        {"lblRanBLabel", "1/10 S"},
        {"lblRanE", "5"},
        {"lblRanELabel", "Seconds"},
        {"Label1", "and"},
    };
    for (const auto& [name, text] : texts) {
        // The search goes by object name at any depth, so the test also fixes the names, including
        // those of the labels beside the interval boxes.
        auto* w = frame->findChild<QWidget*>(name);
        // Stops here with the missing name instead of going on with a null widget.
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(textOf(w), text) << name;
    }
}

QStringList itemsOf(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

TEST_F(Looks, ComboBoxesAreListsWithTheirItems) {
    EXPECT_EQ(itemsOf(frame->cbButton),
              QStringList({"Left Button", "Right Button", "Middle Button"}));
    EXPECT_EQ(itemsOf(frame->cbClick),
              QStringList({"Single Click", "Double Click", "Button Down", "Button Up"}));
    // The hotkey lists must run from F1 to F12 without a gap, in this order, so that the index is
    // the key's number less one: F2 is at index 1.
    QStringList keys;
    for (int i = 1; i <= 12; ++i)
        keys << QString("F%1").arg(i);
    EXPECT_EQ(itemsOf(frame->cbHKStart), keys);
    EXPECT_EQ(itemsOf(frame->cbHKStop), keys);
    EXPECT_EQ(frame->cbButton->currentText(), "Left Button");
    EXPECT_EQ(frame->cbClick->currentText(), "Single Click");
    EXPECT_EQ(frame->cbHKStart->currentText(), "F2");
    EXPECT_EQ(frame->cbHKStop->currentText(), "F3");
    for (auto* box : {frame->cbButton, frame->cbClick, frame->cbHKStart, frame->cbHKStop})
        EXPECT_FALSE(box->isEditable()) << box->objectName().toStdString();
}

TEST_F(Looks, ControlsSitInTheirGroups) {
    const std::pair<const char*, QWidget*> parents[] = {
        {"btnCaptureColor", frame->GroupBox1}, {"edSimilar", frame->GroupBox1},
        {"GroupBox6", frame->GroupBox1},       {"rbFulll", frame->GroupBox6},
        {"Button1", frame->GroupBox6},         {"Panel2", frame->GroupBox6},
        {"edColorL", frame->Panel2},           {"edColorB", frame->Panel2},
        {"cbButton", frame->GroupBox2},        {"cbClick", frame->GroupBox2},
        {"rbStopClick", frame->GroupBox4},     {"edStopTimes", frame->GroupBox4},
        {"cbHKStart", frame->GroupBox5},       {"cbHKStop", frame->GroupBox5},
        {"edIntHour", frame->GroupBox3},       {"lblRanE", frame->GroupBox3},
        {"Shape1", frame->GroupBox3},          {"GroupBox3", frame->plMain},
    };
    // Checks the direct parent, not just some ancestor. edColorL, for example, must sit in Panel2,
    // which sits in GroupBox6, which in turn sits in GroupBox1.
    for (const auto& [name, parent] : parents)
        EXPECT_EQ(frame->findChild<QWidget*>(name)->parentWidget(), parent) << name;
}

TEST_F(Looks, TabOrderFollowsTheGroups) {
    const QStringList expected = {
        "btnCaptureColor", "edCl",        "edColor",     "edSimilar",   "rbFulll",   "rbPart",
        "Button1",         "edColorL",    "edColorR",    "edColorT",    "edColorB",  "cbButton",
        "cbClick",         "rbStopClick", "edStopTimes", "rbStopOrder", "cbHKStart", "cbHKStop",
        "edIntHour",       "edIntMinute", "edIntSecond", "edIntTen",    "rbFixInt",  "rbRandInt",
        "lblRanB",         "lblRanE"};
    QStringList chain;
    // The focus chain is a ring, so the walk can start at the first expected control and ends when
    // it comes round to it again.
    QWidget* w = frame->btnCaptureColor;
    do {
        // The ring also holds labels, panels and other widgets. Only listed names that Tab can
        // reach are collected, so a listed control that loses its tab stop shows up as missing.
        if ((w->focusPolicy() & Qt::TabFocus) && expected.contains(w->objectName()))
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != frame->btnCaptureColor);
    EXPECT_EQ(chain, expected);
    EXPECT_FALSE(frame->focusPolicy() & Qt::TabFocus); // the frame is no tab stop
    // The arrows take no focus, so Tab goes from box to box without stopping at the spinners.
    EXPECT_EQ(frame->UpDown9->upButton()->focusPolicy(), Qt::NoFocus);
}

TEST_F(Looks, LengthLimitsAndReadOnlyBoxes) {
    // 32767 is the default of QLineEdit: edSimilar and edStopTimes have no length limit of their
    // own.
    const std::pair<QLineEdit*, int> limits[] = {
        {frame->edColorL, 4},    {frame->edColorR, 4},      {frame->edColorT, 4},
        {frame->edColorB, 4},    {frame->edIntHour, 2},     {frame->edIntMinute, 2},
        {frame->edIntSecond, 2}, {frame->edIntTen, 1},      {frame->lblRanB, 3},
        {frame->lblRanE, 3},     {frame->edSimilar, 32767}, {frame->edStopTimes, 32767},
    };
    for (const auto& [edit, length] : limits)
        EXPECT_EQ(edit->maxLength(), length) << edit->objectName().toStdString();
    EXPECT_TRUE(frame->edCl->isReadOnly());
    EXPECT_TRUE(frame->edColor->isReadOnly());
}

// Whether the box shows `text` whole in its own font: with the cursor after
// the last digit the text has not scrolled out on the left.
bool showsWhole(QLineEdit* box, const QString& text) {
    // The method measures how far apart the cursor stands at the end and at the start of the text.
    // If the text fits, that is its full width. If it has scrolled, both cursor places lie within
    // the visible part, so text 40 pixels wide in 30 visible ones gives about 30 and the result is
    // false.
    box->setFocus();
    box->setText(text);
    box->setCursorPosition(text.size());
    box->repaint(); // the box scrolls its text when it paints
    const int end = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    // Going back to the start scrolls the text to its left end, which needs a second paint before
    // the cursor is read.
    box->setCursorPosition(0);
    box->repaint();
    const int start = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    return end - start == box->fontMetrics().horizontalAdvance(text);
}

TEST_F(Looks, EveryNumericBoxShowsItsLongestNumberWhole) {
    ApplyMainWindowSettings(*frame);
    // The size the main window gives the panel: 348 high and at least 401 wide, or wider if the
    // contents ask for it.
    frame->resize(std::max(401, frame->minimumSizeHint().width()), 348);
    frame->show();
    // The boxes have their final widths only once the window is laid out and shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // The number is how many digits the box must show: three for a similarity of 100, five for
    // 32766 stops, otherwise as many as the length limit allows.
    const std::pair<QLineEdit*, int> boxes[] = {
        {frame->edSimilar, 3}, {frame->edStopTimes, 5}, {frame->edColorL, 4},
        {frame->edColorR, 4},  {frame->edColorT, 4},    {frame->edColorB, 4},
        {frame->edIntHour, 2}, {frame->edIntMinute, 2}, {frame->edIntSecond, 2},
        {frame->edIntTen, 1},  {frame->lblRanB, 3},     {frame->lblRanE, 3},
    };
    for (const auto& [box, digits] : boxes) {
        const QFontMetrics metrics(box->font());
        // Digits may differ in width in some fonts, so the test fills the box with the widest one.
        // If that were 8, edColorL would have to show "8888".
        QChar widest = u'0';
        for (char16_t d = u'0'; d <= u'9'; ++d)
            if (metrics.horizontalAdvance(QChar(d)) > metrics.horizontalAdvance(widest))
                widest = QChar(d);
        const std::string name = box->objectName().toStdString();
        EXPECT_TRUE(showsWhole(box, QString(digits, widest))) << name;
        if (box == frame->edStopTimes) {
            // The real maximum of this box is checked too, besides the made-up number of equal
            // digits.
            EXPECT_TRUE(showsWhole(box, "32766")) << name;
        }
    }
    // The width may grow with the font but the height may not: the contents must get by with 348.
    EXPECT_LE(frame->minimumSizeHint().height(), 348);
}

// The main window gives the panel at least the room its contents need,
// however wide the font's digits are, and keeps the buttons under it.
TEST(MainWindowLooks, ThePanelGetsTheRoomItNeeds) {
    FakeDesktopScope fake;
    {
        // The inner block ends the form's life while the fake desktop still exists.
        TMainForm form;
        TfrmDefine* panel = form.frmDefine;
        EXPECT_GE(panel->width(), 401);
        // 401 is only the lower bound; with wide digits the minimum size hint decides.
        EXPECT_GE(panel->width(), panel->minimumSizeHint().width());
        EXPECT_EQ(panel->geometry().topLeft(), QPoint(8, 2));
        EXPECT_EQ(panel->height(), 348);
        const QWidget* client = form.centralWidget();
        // 8 pixels on the left and 3 on the right of the panel: a panel 401 wide makes the client
        // area 412 wide.
        EXPECT_EQ(client->width(), panel->width() + 11);
        // The button moves with the panel's right edge. QRect::right() is left plus width less
        // one, so a panel 401 wide at 8 ends at 408 and the button at 399.
        EXPECT_EQ(form.btnExit->geometry().right(), panel->geometry().right() - 9);
    }
}

TEST_F(Looks, RadioButtonsStartSelected) {
    EXPECT_TRUE(frame->rbFulll->isChecked());
    EXPECT_TRUE(frame->rbStopOrder->isChecked());
    EXPECT_TRUE(frame->rbFixInt->isChecked());
    // Only the choice of search scope may change; the stop and interval choices in the other boxes
    // have to survive the click.
    frame->rbPart->click();
    EXPECT_FALSE(frame->rbFulll->isChecked()); // one group per box
    EXPECT_TRUE(frame->rbStopOrder->isChecked());
    EXPECT_TRUE(frame->rbFixInt->isChecked());
}

TEST_F(Looks, FontsAndColours) {
    EXPECT_EQ(frame->font().pointSize(), 8);
    const QColor blue(0, 0, 255);
    for (auto* box : {frame->GroupBox1, frame->GroupBox2, frame->GroupBox3, frame->GroupBox4,
                      frame->GroupBox5}) {
        EXPECT_TRUE(box->captionBold()) << box->objectName().toStdString();
        EXPECT_EQ(box->captionColor(), blue) << box->objectName().toStdString();
        // Child widgets inherit a bold font from their parent, so the bold caption has to come
        // from the box's own caption setting and not from its font.
        EXPECT_FALSE(box->font().bold()); // the controls inside stay plain
    }
    EXPECT_FALSE(frame->GroupBox6->captionBold());
    // An invalid QColor means that no caption colour was set.
    EXPECT_FALSE(frame->GroupBox6->captionColor().isValid());
    EXPECT_TRUE(frame->rbFulll->font().bold());
    EXPECT_TRUE(frame->rbPart->font().bold());
    EXPECT_FALSE(frame->rbFixInt->font().bold());
    // Each kind of control takes its text colour from another palette role: labels from
    // WindowText, edit boxes from Text, buttons from ButtonText.
    EXPECT_EQ(frame->Label12->palette().color(QPalette::Active, QPalette::WindowText), blue);
    EXPECT_NE(frame->Label11->palette().color(QPalette::Active, QPalette::WindowText), blue);
    EXPECT_EQ(frame->edCl->palette().color(QPalette::Active, QPalette::Text), blue);
    EXPECT_EQ(frame->btnCaptureColor->palette().color(QPalette::Active, QPalette::ButtonText),
              blue);
    // A colour set for all palette groups at once would also reach Disabled and lose the grey.
    EXPECT_NE(frame->btnCaptureColor->palette().color(QPalette::Disabled, QPalette::ButtonText),
              blue); // greyed while disabled
}

TEST_F(Looks, FrameLeavesItsBackgroundToThePanel) {
    EXPECT_FALSE(frame->autoFillBackground());
    // plMain fills the area behind the controls, so the frame need not paint one of its own.
    EXPECT_TRUE(frame->plMain->autoFillBackground());
}

// `area` in the frame's coordinates; the picture may have more pixels.
bool hasBlue(const QImage& image, const QRect& logical) {
    const qreal ratio = image.devicePixelRatio();
    // With a ratio of 2, a line of 1 by 61 at (10, 20) becomes an area of 2 by 122 at (20, 40).
    const QRect area(logical.topLeft() * ratio, logical.size() * ratio);
    // bottom() and right() of a QRect are the last row and column inside it, hence the <= in both
    // loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Leaves room for smoothed edges: blue mixed with 30% white is about (77, 77, 255) and
            // counts, with 40% it is (102, 102, 255) and does not. Grey and black never count, as
            // their three parts are equal.
            if (c.blue() > 180 && c.red() < 90 && c.green() < 90)
                return true;
        }
    return false;
}

TEST_F(Looks, PictureFitsTheMainWindowAndShowsTheBlueParts) {
    ApplyMainWindowSettings(*frame);
    const QSize needed = frame->minimumSizeHint();
    EXPECT_LE(needed.height(), 348);
    frame->resize(std::max(401, needed.width()), 348);
    // grab() paints the frame with its children into a picture, so the window need not be shown.
    const QImage image = frame->grab().toImage();

    // Shape1 lies inside nested widgets, so its place has to be converted to the frame's
    // coordinates, which are those of the picture.
    const QRect line(frame->Shape1->mapTo(frame.get(), QPoint(0, 0)), frame->Shape1->size());
    EXPECT_EQ(line.width(), 1);
    EXPECT_EQ(line.height(), 61);
    EXPECT_TRUE(hasBlue(image, line));

    // The strip where a caption is drawn: one line of text high, the left half of the box,
    // starting 4 pixels in to keep off the corner.
    auto caption = [&](QGroupBox* box) {
        const QPoint at = box->mapTo(frame.get(), QPoint(0, 0));
        const int height = box->fontMetrics().height();
        return QRect(at.x() + 4, at.y(), box->width() / 2, height);
    };
    EXPECT_TRUE(hasBlue(image, caption(frame->GroupBox2)));
    // The counter-check: a caption without its own colour shows no blue, so the search does not
    // simply find blue everywhere.
    EXPECT_FALSE(hasBlue(image, caption(frame->GroupBox6)));

    // Unset and empty are treated alike: no picture is written.
    if (const QByteArray file = qgetenv("HUETAP_SCREENSHOT"); !file.isEmpty()) {
        // The file name's ending decides the picture format, and a failed save fails the test.
        EXPECT_TRUE(image.save(QString::fromLocal8Bit(file)));
    }
}

} // namespace
} // namespace huetap::test
