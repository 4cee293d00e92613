#include "platform/x11/X11Open.h"
#include "search/BitmapData.h"

#include "X11App.h"

namespace huetap::test {

void X11App::SetUp() {
    client_ = std::make_unique<TestClient>();
    Display* d = client_->display();
    // A plain desktop colour instead of the server's stipple.
    XSetWindowBackground(d, client_->root(), kDesktopBlue);
    XClearWindow(d, client_->root());
    XSync(d, False);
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
