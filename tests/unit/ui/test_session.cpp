// The session record's notice at start (XWayland): one box that says what
// Huetap can reach there, which does not stop the program; none where the
// record has nothing to say.
#include "ui/SessionNotice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <gtest/gtest.h>

using namespace huetap;

namespace {

struct SessionRow {
    const char* name;
    const char* text; // the session record's notice
    bool notice;
};

class SessionNotice : public ::testing::TestWithParam<SessionRow> {};

int openBoxes() {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        count += qobject_cast<QMessageBox*>(w) && w->isVisible();
    return count;
}

TEST_P(SessionNotice, SaysOnceWhatHuetapCanReachAndLetsTheProgramGoOn) {
    QWidget window;
    window.show();
    QMessageBox* notice = ShowSessionNotice(&window, GetParam().text);
    EXPECT_EQ(notice != nullptr, GetParam().notice);
    EXPECT_EQ(openBoxes(), GetParam().notice ? 1 : 0);
    if (!notice)
        return;
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QString::fromUtf8(GetParam().text));
    // Not a nested loop: the call returned with the box open, the program goes on.
    notice->button(QMessageBox::Ok)->click();
    QApplication::processEvents();
    EXPECT_EQ(openBoxes(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sessions, SessionNotice,
                         ::testing::Values(SessionRow{"xwayland", "Only X11 windows here.", true},
                                           SessionRow{"whole_desktop", "", false}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
