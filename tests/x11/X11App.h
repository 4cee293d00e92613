#pragma once
// The environment of the tests that drive Qt windows on the test's X server:
// a plain desktop colour, a window manager (openbox) started before the
// application, one QApplication, and the X11 desktop installed for the
// program's code. Include it after the Qt headers (it brings Xlib in).

#include "platform/Desktop.h"
#include "support/QtApp.h"

#include "X11TestClient.h"

#include <QString>

#include <memory>
#include <optional>

namespace huetap::test {

// The root window's colour, where no window covers it.
constexpr unsigned long kDesktopBlue = 0x2E5E7E;

// With `resources`, they are merged into the server's resource database
// before the window manager and Qt come (as a user's ~/.Xresources would be).
class X11App : public QtApp {
public:
    explicit X11App(QString resources = {}) : resources_(std::move(resources)) {}
    void SetUp() override;
    void TearDown() override;
    static TestClient& Client() { return *client_; }

protected:
    // Sets up the server before the window manager and Qt come.
    virtual void PrepareServer() {}

private:
    static inline std::unique_ptr<TestClient> client_;
    QString resources_;
    WindowManager wm_;
    std::optional<DesktopScope> installed_;
};

} // namespace huetap::test
