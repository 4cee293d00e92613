// What a screen reader finds in the main window and the About dialog, walked
// through the QAccessible tree as assistive tools walk it: every control
// (whatever takes the focus or can be pressed) has a name, the names say what
// each box holds, and the numeric boxes are tied to their labels.
#include "platform/fake/FakeDesktop.h"
#include "search/BitmapData.h"
#include "support/FrameTestApp.h"
#include "ui/TUpDown.h"
#include "ui/UAbout.h"
#include "ui/uFRMDefine.h"
#include "ui/uMain2.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace huetap;
using ::testing::IsEmpty;

namespace {

struct Walk {
    QStringList unnamed;    // "role path" of each control without a name
    QSet<QObject*> reached; // every object the tree led to
};

// Qt names a control that has no name and no label after the group box
// around it: "Click Options" says nothing about which box of the group it is.
bool unnamed(QAccessibleInterface* iface) {
    const QString name = iface->text(QAccessible::Name).trimmed();
    if (name.isEmpty())
        return true;
    auto* widget = qobject_cast<QWidget*>(iface->object());
    auto* group = widget ? qobject_cast<QGroupBox*>(widget->parentWidget()) : nullptr;
    return group && name == group->title().trimmed();
}

bool isControl(QAccessibleInterface* iface) {
    if (iface->state().focusable)
        return true;
    QAccessibleActionInterface* actions = iface->actionInterface();
    return actions && !actions->actionNames().isEmpty();
}

void walk(QAccessibleInterface* iface, const QString& path, Walk& out) {
    if (!iface || !iface->isValid())
        return;
    out.reached.insert(iface->object());
    const QString here =
        path + QLatin1Char('/') + (iface->object() ? iface->object()->objectName() : QString());
    if (isControl(iface) && unnamed(iface))
        out.unnamed << here;
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), here, out);
}

Walk walkFrom(QWidget* top) {
    Walk out;
    walk(QAccessible::queryAccessibleInterface(top), QString(), out);
    return out;
}

// The widgets that the walk must have reached: all that can take the focus.
QStringList focusableNotReached(QWidget* top, const Walk& walk) {
    QStringList missed;
    for (QWidget* w : top->findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus && !walk.reached.contains(w))
            missed << w->objectName() + QLatin1Char('(') + w->metaObject()->className() + ')';
    return missed;
}

class AccessibleTest : public ::testing::Test {
protected:
    AccessibleTest() {
        setDesktop(std::make_unique<FakeDesktop>(800, 600, 0xFFFFFF));
        ReadScreenSize();
        form = std::make_unique<TMainForm>();
        form->show();
    }
    ~AccessibleTest() override {
        form.reset();
        setDesktop(nullptr);
    }
    QWidget* control(const char* objectName) const {
        return form->findChild<QWidget*>(QString::fromLatin1(objectName));
    }
    QString nameOf(QWidget* w) const {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
    }

    std::unique_ptr<TMainForm> form;
};

TEST_F(AccessibleTest, EveryControlOfTheMainWindowHasAName) {
    const Walk found = walkFrom(form.get());
    EXPECT_THAT(focusableNotReached(form.get(), found), IsEmpty());
    EXPECT_THAT(found.unnamed, IsEmpty());
}

TEST_F(AccessibleTest, EveryControlOfTheAboutDialogHasAName) {
    TFMAbout about(form.get());
    about.show();
    const Walk found = walkFrom(&about);
    EXPECT_THAT(focusableNotReached(&about, found), IsEmpty());
    EXPECT_THAT(found.unnamed, IsEmpty());
}

// The walk itself must catch what it is there to catch: a box without a name
// of its own, in a plain frame and in a group box.
class UnnamedBox : public AccessibleTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnnamedBox, IsReported) {
    auto* parent = form->findChild<QWidget*>(QString::fromLatin1(GetParam()));
    ASSERT_NE(parent, nullptr);
    auto* stray = new QLineEdit(parent);
    stray->setObjectName(QStringLiteral("stray"));
    stray->show();
    const Walk found = walkFrom(form.get());
    ASSERT_EQ(found.unnamed.size(), 1) << found.unnamed.join(", ").toStdString();
    EXPECT_TRUE(found.unnamed.first().endsWith(QLatin1String("/stray")));
}

INSTANTIATE_TEST_SUITE_P(Parents, UnnamedBox, ::testing::Values("plMain", "GroupBox2"));

struct NameRow {
    const char* name;
    const char* control;
    const char* expected;
};

class ControlName : public AccessibleTest, public ::testing::WithParamInterface<NameRow> {};

TEST_P(ControlName, IsWhatTheControlHolds) {
    QWidget* w = control(GetParam().control);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(nameOf(w), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, ControlName,
    ::testing::Values(
        NameRow{.name = "swatch", .control = "edCl", .expected = "Color swatch"},
        NameRow{.name = "colour_text", .control = "edColor", .expected = "Color to find"},
        NameRow{.name = "similarity", .control = "edSimilar", .expected = "Color similar, percent"},
        NameRow{.name = "scope_left", .control = "edColorL", .expected = "Scope left edge"},
        NameRow{.name = "scope_top", .control = "edColorT", .expected = "Scope top edge"},
        NameRow{.name = "scope_right", .control = "edColorR", .expected = "Scope right edge"},
        NameRow{.name = "scope_bottom", .control = "edColorB", .expected = "Scope bottom edge"},
        NameRow{.name = "stop_times", .control = "edStopTimes", .expected = "Stop after clicks"},
        NameRow{.name = "hours", .control = "edIntHour", .expected = "Fixed interval hours"},
        NameRow{.name = "tenths",
                .control = "edIntTen",
                .expected = "Fixed interval tenths of a second"},
        NameRow{
            .name = "random_to", .control = "lblRanE", .expected = "Random interval to, seconds"},
        NameRow{
            .name = "similarity_up", .control = "UpDown9", .expected = "Color similar, percent"},
        NameRow{.name = "capture_button",
                .control = "btnCaptureColor",
                .expected = "Start to capture color"},
        NameRow{.name = "full_screen", .control = "rbFulll", .expected = "Full screen to search"},
        NameRow{.name = "scope_button", .control = "Button1", .expected = "Capture Scope"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(AccessibleTest, SpinnerArrowsSayWhatTheyStep) {
    auto* spinner = form->frmDefine->UpDown6;
    EXPECT_EQ(nameOf(spinner->upButton()), QStringLiteral("Increase Stop after clicks"));
    EXPECT_EQ(nameOf(spinner->downButton()), QStringLiteral("Decrease Stop after clicks"));
}

TEST_F(AccessibleTest, CommandButtonsAreNamedWithoutTheirAccelerator) {
    EXPECT_EQ(nameOf(form->btnStart), QStringLiteral("START"));
    EXPECT_EQ(nameOf(form->btnStop), QStringLiteral("STOP"));
    EXPECT_EQ(nameOf(form->btnExit), QStringLiteral("EXIT"));
}

// A screen reader announces a box together with the label tied to it (and
// the title of the group around it).
TEST_F(AccessibleTest, NumericBoxesAreTiedToTheirLabels) {
    const std::pair<const char*, const char*> ties[] = {
        {"edSimilar", "Color Simliar:"},
        {"edColorL", "L:"},
        {"edColorT", "T:"},
        {"edColorR", "R:"},
        {"edColorB", "B:"},
        {"edStopTimes", "times"},
        {"edIntHour", "Hours"},
        {"edIntMinute", "Minutes"},
        {"edIntSecond", "Seconds"},
        {"edIntTen", "1/10 S"},
        {"lblRanB", "1/10 S"},
        {"lblRanE", "Seconds"},
    };
    for (const auto& [box, labelText] : ties) {
        QWidget* w = control(box);
        ASSERT_NE(w, nullptr) << box;
        QStringList labels;
        for (const auto& [iface, relation] :
             QAccessible::queryAccessibleInterface(w)->relations(QAccessible::Label))
            labels << iface->text(QAccessible::Name);
        EXPECT_THAT(labels, ::testing::Contains(QString::fromUtf8(labelText))) << box;
    }
}

} // namespace
