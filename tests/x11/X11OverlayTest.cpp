// The scope overlay on a real X server with a window manager (openbox),
// driven by xdotool: it covers the screen above every other window, shows the
// screen as it was, and the edges written are the press and release points
// in screen pixels.
//
// With HUETAP_SCREENSHOT=<file.png> the drag test also saves a picture of the
// screen in the middle of the drag; docs/images/scope-overlay.png comes from
//   export HUETAP_SCREENSHOT=$PWD/docs/images/scope-overlay.png
//   scripts/with-xvfb.sh build/tests/x11/x11_overlay --gtest_filter=*Inverted*

#include "platform/Desktop.h"
#include "search/BitmapData.h"
#include "support/Overlay.h"
#include "ui/TImage.h"
#include "ui/uCopy.h"
#include "ui/uFRMDefine.h"

#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "X11OverlayFixture.h"

namespace huetap::test {
namespace {

const bool registered = RegisterEnvironment(new X11App);

// Whether w is a direct child of the root, above all its siblings.
bool OnTopOfTheRoot(Window w) {
    Display* d = X11App::Client().display();
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(d, w, &root, &parent, &children, &count);
    if (children)
        XFree(children);
    XQueryTree(d, root, &root, &root, &children, &count);
    const bool top = count > 0 && children[count - 1] == w;
    if (children)
        XFree(children);
    return parent == root && top;
}

TEST_F(X11Overlay, DragGivesThePressAndReleasePointsInScreenPixels) {
    TestWindow pattern(X11App::Client(), 40, 40, 300, 200);
    ASSERT_TRUE(pattern.shown());
    Capture([&](TfmCopy& overlay) {
        // The main window is gone from the screen.
        EXPECT_FALSE(window->isVisible());
        EXPECT_NE(AttributesOf(window->winId()).map_state, IsViewable);
        // The overlay covers the whole screen, undecorated, above the rest.
        const XWindowAttributes a = AttributesOf(overlay.winId());
        EXPECT_EQ(QRect(a.x, a.y, a.width, a.height), QRect(0, 0, ScreenWidth, ScreenHeight));
        EXPECT_TRUE(a.override_redirect);
        EXPECT_TRUE(OnTopOfTheRoot(overlay.winId()));
        // It shows the screen where the screen was.
        const QImage& picture = overlay.Image1->picture();
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                if (x + 40 != overlay.FCrossX && y + 40 != overlay.FCrossY)
                    wrong += (picture.pixel(x + 40, y + 40) & 0xFFFFFF) != pattern.expected(x, y);
        EXPECT_EQ(wrong, 0);
        xdotool("mousemove 100 120 mousedown 1 mousemove 300 250 mouseup 1");
    });
    EXPECT_EQ(Edges(), QStringList({"100", "120", "300", "250"}));
}

// The window manager does not manage the overlay, yet the keyboard reaches
// it: Esc leaves it, also in the middle of a drag, and the scope stays.
TEST_F(X11Overlay, EscLeavesTheOverlayAndKeepsTheScope) {
    for (const char* keys : {"mousemove 100 120 key Escape",
                             "mousemove 100 120 mousedown 1 mousemove 300 250 key Escape "
                             "mouseup 1"}) {
        SCOPED_TRACE(keys);
        for (QLineEdit* e : {frame->edColorL, frame->edColorT, frame->edColorR, frame->edColorB})
            e->setText("7");
        Capture([&](TfmCopy&) { xdotool(keys); });
        EXPECT_EQ(Edges(), QStringList({"7", "7", "7", "7"}));
    }
}

// Alt+F4 is the window manager's own key: it would go to the window manager,
// which does not manage the overlay, and never reach the overlay. The overlay
// holds the keyboard, so Alt+F4 leaves it, like Esc, and closes nothing else
// (here another window of the desktop that had the focus).
TEST_F(X11Overlay, AltF4LeavesTheOverlayAndClosesNoOtherWindow) {
    QWidget bystander;
    bystander.setWindowTitle(QStringLiteral("Another program"));
    bystander.setGeometry(100, 100, 300, 200);
    bystander.show();
    bystander.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bystander));
    for (QLineEdit* e : {frame->edColorL, frame->edColorT, frame->edColorR, frame->edColorB})
        e->setText("7");
    Capture([&](TfmCopy& overlay) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return QWidget::keyboardGrabber() == &overlay; }, 5000))
            << "the overlay does not hold the keyboard";
        xdotool("mousemove 100 120 key alt+F4");
    });
    EXPECT_EQ(Edges(), QStringList({"7", "7", "7", "7"}));
    QTest::qWait(300); // a close request from the window manager would be here by now
    EXPECT_TRUE(bystander.isVisible()) << "Alt+F4 closed another window";
}

// A second button pressed during the drag ends it; the overlay must still
// hold the mouse until both buttons are up, or their releases land on the
// window below.
TEST_F(X11Overlay, NoButtonEventOfTheDragReachesTheWindowBelow) {
    TestWindow below(X11App::Client(), 60, 60, 400, 300, patternPixel,
                     ButtonPressMask | ButtonReleaseMask);
    ASSERT_TRUE(below.shown());
    Capture([&](TfmCopy& overlay) {
        xdotool("mousemove 100 120 mousedown 1 mousemove 300 250 mousedown 3");
        // The releases come once the overlay has seen the second press.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !overlay.FDragging && overlay.FEndX == 300; }, 10000));
        QTest::qWait(300);
        xdotool("mouseup 3 mouseup 1");
    });
    EXPECT_EQ(Edges(), QStringList({"100", "120", "300", "250"}));
    XEvent event;
    EXPECT_FALSE(below.nextEvent(ButtonPressMask | ButtonReleaseMask, event))
        << (event.type == ButtonRelease ? "release " : "press ") << event.xbutton.button;
}

// Stands for the application whose screen the user wants clicked.
class Target : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xF4, 0xF1, 0xE8));
        const QColor tiles[] = {0xE0533D, 0xF2A541, 0x3DA35D, 0x3E8EDE, 0x8E5CC4};
        for (int i = 0; i < 20; ++i)
            p.fillRect(20 + (i % 5) * 76, 50 + (i / 5) * 56, 64, 44, tiles[(i * 3 + i / 5) % 5]);
        p.setPen(Qt::black);
        p.drawText(20, 32, QStringLiteral("Target application"));
    }
};

TEST_F(X11Overlay, TheRectangleIsInvertedOnTheScreenDuringTheDrag) {
    Target target;
    target.setWindowTitle(QStringLiteral("Target application"));
    target.setGeometry(40, 60, 420, 300);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));

    Capture([&](TfmCopy& overlay) {
        // The snapshot as shown before the drag, without the crosshair.
        const QImage before = overlay.Image1->picture().copy();
        const int cx = overlay.FCrossX, cy = overlay.FCrossY;
        auto original = [&](QPoint p) {
            const uint32_t c = before.pixel(p) & 0xFFFFFF;
            return (p.x() == cx) != (p.y() == cy) ? c ^ kFlipped : c;
        };
        xdotool("mousemove 90 150 mousedown 1 mousemove 330 300");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return overlay.FDragging && overlay.FLastX == 330 && overlay.FLastY == 300; },
            10000));
        // The outline's pixels reach the screen inverted.
        const QPoint outline[] = {{90, 150}, {200, 150}, {329, 220}, {150, 299}, {90, 250}};
        for (QPoint p : outline) {
            const uint32_t inverted = original(p) ^ kFlipped;
            EXPECT_TRUE(QTest::qWaitFor([&] { return ScreenRgb(p.x(), p.y()) == inverted; }, 5000))
                << p.x() << "," << p.y();
        }
        EXPECT_EQ(ScreenRgb(200, 220), original({200, 220})); // inside: as it was
        if (const QString shot = qEnvironmentVariable("HUETAP_SCREENSHOT"); !shot.isEmpty()) {
            QProcess import;
            import.start(QStringLiteral("import"), {"-window", "root", shot});
            EXPECT_TRUE(import.waitForFinished(30000) && import.exitCode() == 0);
        }
        xdotool("mouseup 1");
    });
    EXPECT_EQ(Edges(), QStringList({"90", "150", "330", "300"}));
}

} // namespace
} // namespace huetap::test
