/*
 * Builds the surroundings of the Qt tests on X11 and takes them down again. The server's state
 * comes first (root colour, resources, PrepareServer), then the window manager, then Qt, and last
 * the installed X11 desktop. TearDown goes backwards, and the client closes last because the
 * window manager was started on its display.
 */
#include "platform/x11/X11Open.h"
#include "search/BitmapData.h"

#include <QProcess>

#include "X11App.h"

namespace huetap::test {

namespace {

// xrdb -merge with `resources` on its input.
bool MergeResources(const QString& resources) {
    QProcess xrdb;
    xrdb.start(QStringLiteral("xrdb"), {QStringLiteral("-merge")});
    if (!xrdb.waitForStarted(10000))
        return false;
    xrdb.write(resources.toUtf8());
    // xrdb reads to the end of its input, so without this it would not finish.
    xrdb.closeWriteChannel();
    return xrdb.waitForFinished(10000) && xrdb.exitStatus() == QProcess::NormalExit &&
           xrdb.exitCode() == 0;
}

} // namespace

void X11App::SetUp() {
    client_ = std::make_unique<TestClient>();
    Display* d = client_->display();
    // A plain desktop colour instead of the server's stipple.
    XSetWindowBackground(d, client_->root(), kDesktopBlue);
    XClearWindow(d, client_->root());
    XSync(d, False);
    ASSERT_TRUE(resources_.isEmpty() || MergeResources(resources_)) << "xrdb failed";
    PrepareServer();
    ASSERT_TRUE(wm_.Start(d)) << "openbox did not start";
    QtApp::SetUp();
    std::string error;
    bool xwayland = false;
    auto desk = openX11Desktop(xwayland, error);
    ASSERT_TRUE(desk) << error;
    installed_.emplace(std::move(desk));
    ReadScreenSize();
}

void X11App::TearDown() {
    installed_.reset();
    QtApp::TearDown();
    wm_.Stop();
    client_.reset();
}

} // namespace huetap::test
