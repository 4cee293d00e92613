#pragma once
// The scope overlay on a real X server with a window manager (openbox),
// driven by xdotool: the application with the X11 desktop, and a settings
// frame whose "Capture Scope" opens the overlay.

#include "support/QtApp.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

// Xlib after Qt: its macros (Bool, Status) clash with Qt's headers.
#include "X11TestClient.h"

#include <sys/types.h>

namespace huetap {
class DesktopScope;
class TfmCopy;
class TfrmDefine;
} // namespace huetap

namespace huetap::test {

// The root window's colour while the overlay tests run.
constexpr unsigned long kDesktopBlue = 0x2E5E7E;
// What the overlay's inverting flips: the top bit of each channel.
constexpr uint32_t kFlipped = 0x808080;

// A window manager of our own on the private server, started before the
// application so that Qt sees it from the start.
class WindowManager {
public:
    bool Start(Display* display);
    void Stop();

private:
    pid_t pid_ = 0;
};

// The application on the X server, after openbox; with `resources`, they
// are merged into the server's resource database first (as a user's
// ~/.Xresources would be), for Qt to read when it connects.
class X11App : public QtApp {
public:
    explicit X11App(QString resources = {});
    ~X11App() override;
    void SetUp() override;
    void TearDown() override;
    static TestClient& Client() { return *client_; }

private:
    static inline std::unique_ptr<TestClient> client_;
    QString resources_;
    WindowManager wm_;
    std::unique_ptr<DesktopScope> installed_;
};

class X11Overlay : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // xdotool with the given commands, started without waiting for it.
    void Xdotool(const QString& commands);
    // Presses "Capture Scope"; `act` runs once the overlay is on the screen.
    // An overlay still open after the deadline is closed and fails the test.
    void Capture(const std::function<void(TfmCopy&)>& act);
    // The texts of the edge boxes: left, top, right, bottom.
    QStringList Edges() const;

    QObject xdotools;
    std::unique_ptr<QWidget> window;
    TfrmDefine* frame = nullptr;
};

XWindowAttributes AttributesOf(Window w);

} // namespace huetap::test
