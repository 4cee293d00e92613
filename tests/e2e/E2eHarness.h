#pragma once
// What the end-to-end tests stand on: child processes that die with the test,
// bounded polling, xdotool, and a plain X client of the test's own that looks
// at windows, pixels, selections and key grabs.

#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include "support/Wait.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>

// Xlib last: its macros (None, Bool, KeyPress) break Qt's headers.
#include <X11/Xlib.h>

// Lets assertions print Qt's strings.
inline std::ostream& operator<<(std::ostream& os, const QString& s) {
    return os << s.toStdString();
}

namespace huetap::e2e {

using test::settle;
using test::waitFor;

// A child process that the test owns: ended (terminate, then kill) when the
// object goes, so no run leaves processes behind.
class Child {
public:
    Child(const QString& program, const QStringList& args,
          const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return started_; }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    QProcess& process() { return process_; }
    // The complete lines written to stdout since the start.
    const QStringList& lines();

private:
    QProcess process_;
    bool started_ = false;
    QByteArray partial_;
    QStringList lines_;
};

// The program's environment: this display, a runtime folder of its own, and
// no D-Bus session, so that its tray icon goes to this display's tray host
// and never to a desktop's notifier service.
QProcessEnvironment ProgramEnvironment(const QString& runtimeDir);

// Runs xdotool with `args`, up to 10 s; its stdout, trimmed ("" on failure).
QString xdotool(const QStringList& args);

// The test's own connection to the display.
class XClient {
public:
    XClient();
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    // Where the window's top-left corner is on the screen, whatever frames a
    // window manager put around it.
    QPoint rootPos(Window w) const;
    QSize size(Window w) const;
    QPoint pointer() const;
    // The pointer's buttons that are down, as X numbers them: bit 1 the left.
    unsigned int buttonsDown() const;
    // The screen pixel at (x, y) as 0xRRGGBB.
    uint32_t pixel(QPoint at) const;
    bool selectionOwned(const char* selection) const;
    // The ICCCM state the window manager gave the window: 1 normal, 3 iconic,
    // 0 withdrawn or never managed.
    long wmState(Window w) const;
    // Whether window a shows above window b: their frames (the children of
    // the root that hold them) in the root's stacking order.
    bool above(Window a, Window b) const;
    // Whether this client may grab Ctrl+`keysym` on the root window in every
    // lock variant, as any program could once no other client holds it.
    bool canGrabCtrlKey(unsigned long keysym) const;

private:
    Display* display_;
};

} // namespace huetap::e2e
