// What the X11 overlay tests stand on; see X11OverlayFixture.h.
#include "platform/Desktop.h"
#include "platform/x11/X11Open.h"
#include "search/BitmapData.h"
#include "support/Overlay.h"
#include "ui/uCopy.h"
#include "ui/uFRMDefine.h"

#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

#include "X11OverlayFixture.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace huetap::test {

namespace {

// Ready once it frames a new window: it then takes every map request.
bool Manages(Display* display) {
    const Window root = DefaultRootWindow(display);
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 50, 50, 0, 0, 0);
    bool framed = false;
    // Mapped before the manager runs, the probe would be left unframed: map
    // it again until it is.
    for (int round = 0; round < 100 && !framed; ++round) {
        XMapWindow(display, probe);
        XSync(display, False);
        framed = pollUntil(
            [&] {
                Window r = 0, parent = 0, *children = nullptr;
                unsigned int count = 0;
                XQueryTree(display, probe, &r, &parent, &children, &count);
                if (children)
                    XFree(children);
                return parent != root;
            },
            10, 10);
        XUnmapWindow(display, probe);
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    return framed;
}

// xrdb -merge with `resources` on its input.
bool MergeResources(const QString& resources) {
    QProcess xrdb;
    xrdb.start(QStringLiteral("xrdb"), {QStringLiteral("-merge")});
    if (!xrdb.waitForStarted(10000))
        return false;
    xrdb.write(resources.toUtf8());
    xrdb.closeWriteChannel();
    return xrdb.waitForFinished(10000) && xrdb.exitStatus() == QProcess::NormalExit &&
           xrdb.exitCode() == 0;
}

} // namespace

bool WindowManager::Start(Display* display) {
    pid_ = fork();
    if (pid_ == 0) {
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid_ > 0 && Manages(display);
}

void WindowManager::Stop() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

X11App::X11App(QString resources) : resources_(std::move(resources)) {}
X11App::~X11App() = default;

void X11App::SetUp() {
    client_ = std::make_unique<TestClient>();
    Display* d = client_->display();
    // A plain desktop colour instead of the server's stipple.
    XSetWindowBackground(d, client_->root(), kDesktopBlue);
    XClearWindow(d, client_->root());
    XSync(d, False);
    ASSERT_TRUE(resources_.isEmpty() || MergeResources(resources_)) << "xrdb failed";
    ASSERT_TRUE(wm_.Start(d)) << "openbox did not start";
    QtApp::SetUp();
    std::string error;
    bool xwayland = false;
    auto desk = openX11Desktop(xwayland, error);
    ASSERT_TRUE(desk) << error;
    installed_ = std::make_unique<DesktopScope>(std::move(desk));
    ReadScreenSize();
}

void X11App::TearDown() {
    installed_.reset();
    QtApp::TearDown();
    wm_.Stop();
    client_.reset();
}

void X11Overlay::SetUp() {
    window = std::make_unique<QWidget>();
    frame = new TfrmDefine;
    (new QVBoxLayout(window.get()))->addWidget(frame);
    window->move(560, 330);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

void X11Overlay::TearDown() {
    for (QProcess* p : xdotools.findChildren<QProcess*>()) {
        EXPECT_TRUE(p->state() == QProcess::NotRunning || p->waitForFinished(10000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
}

void X11Overlay::Xdotool(const QString& commands) {
    auto* p = new QProcess(&xdotools);
    p->start(QStringLiteral("xdotool"), commands.split(' '));
}

void X11Overlay::Capture(const std::function<void(TfmCopy&)>& act) {
    EXPECT_TRUE(CaptureScope(*frame, act));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

QStringList X11Overlay::Edges() const {
    return ScopeEdges(*frame);
}

XWindowAttributes AttributesOf(Window w) {
    XWindowAttributes a{};
    XGetWindowAttributes(X11App::Client().display(), w, &a);
    return a;
}

} // namespace huetap::test
