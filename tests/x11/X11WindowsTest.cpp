// The program's windows on an X server of the test's own, with two monitors
// side by side (the primary on the left, 512 x 768 each), under openbox,
// driven through xdotool: what the dialogs ask of the window manager, the
// scope overlay's hint line, text pasted into the number boxes.
#include "platform/Desktop.h"
#include "search/BitmapData.h"
#include "ui/SessionNotice.h"
#include "ui/UAbout.h"
#include "ui/uCopy.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

// Xlib after Qt: its macros (Bool, Status) clash with Qt's headers.
#include "X11App.h"

#include <X11/Xatom.h>

#include <cstdlib>

namespace huetap::test {
namespace {

class TwoMonitors : public X11App {
protected:
    // Xvfb's one output becomes the left monitor; Qt makes a screen of each.
    void PrepareServer() override {
        ASSERT_EQ(std::system("xrandr --setmonitor Left 512/135x768/203+0+0 screen >/dev/null && "
                              "xrandr --setmonitor Right 512/135x768/203+512+0 none >/dev/null"),
                  0);
    }
};

const bool registered = RegisterEnvironment(new TwoMonitors);

class X11Windows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registered);
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
    }
    static void Xdotool(const QStringList& args) {
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0)
            << args.join(' ').toStdString();
    }
};

// The screen's pixel, as $00RRGGBB.
uint32_t ScreenRgb(QPoint p) {
    return SwapRB(desktop().pixel(p.x(), p.y()));
}

TEST_F(X11Windows, TheOverlaysHintLineIsCentredOnTheMonitorOfThePointer) {
    const std::pair<QPoint, int> cases[] = {{{700, 400}, 768}, {{100, 600}, 256}};
    for (const auto& [pointer, centre] : cases) {
        SCOPED_TRACE(centre);
        Xdotool(
            {"mousemove", "--sync", QString::number(pointer.x()), QString::number(pointer.y())});
        TfmCopy overlay;
        overlay.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
        const QRect hint = overlay.Hint->geometry();
        EXPECT_EQ(hint.top(), 0);
        EXPECT_NEAR(hint.center().x(), centre, 1);
        // On the screen: its background inside the border, at both ends.
        const int half = hint.width() / 2;
        for (QPoint p : {QPoint(centre - half + 2, 2), QPoint(centre + half - 3, 2)})
            EXPECT_TRUE(QTest::qWaitFor([&] { return ScreenRgb(p) == 0xFFFFE1; }, 5000))
                << p.x() << "," << p.y();
        overlay.close();
    }
}

} // namespace
} // namespace huetap::test
