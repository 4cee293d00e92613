// The X side of a Wayland session, known by the X server alone, and a plain X
// server whatever WAYLAND_DISPLAY says: the chooser with the program's own
// probes, then the program itself and the notice it shows.
//   xwayland_weston (the OnWeston tests)      under tests/xwayland/with-weston.sh
//   xwayland_stale_wayland_display (OnPlainX*) under scripts/with-xvfb.sh
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Product.h"
#include "platform/Desktop.h"
#include "support/Wait.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

// Xlib last: its macros (None, Bool) break Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace huetap {
namespace {

using test::settle;
using test::waitFor;

const char* const kNoticeSays = "other windows read as black and take no clicks";

// Sets an environment variable for the test's time.
class EnvSet {
public:
    EnvSet(const char* name, const QString& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value.toUtf8().constData(), 1);
    }
    ~EnvSet() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    EnvSet(const EnvSet&) = delete;
    EnvSet& operator=(const EnvSet&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The program in the test's environment, ended with the test; it picks Qt's
// platform itself.
class Program {
public:
    Program() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process_.setProcessEnvironment(env);
        process_.start(QStringLiteral(HUETAP_EXE), {});
        started_ = process_.waitForStarted(10000);
    }
    ~Program() {
        process_.terminate();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return started_; }
    qint64 pid() const { return process_.processId(); }
    // Everything it wrote to stderr so far.
    const QString& errors() {
        errors_ += QString::fromUtf8(process_.readAllStandardError());
        return errors_;
    }
    // Its line that names the backend it uses and why, once it is written
    // ("" if it never is).
    std::string usingLine() {
        QString found;
        waitFor([&] {
            for (const QString& line : errors().split(QLatin1Char('\n')))
                if (line.startsWith(QStringLiteral("huetap: using ")))
                    found = line;
            return !found.isEmpty();
        });
        return found.toStdString();
    }

private:
    QProcess process_;
    bool started_ = false;
    QString errors_;
};

// The program's windows on the display, told apart by the hint that a dialog
// belongs to another window.
struct ShownWindows {
    int main = 0;
    int boxes = 0;
};

ShownWindows shownWindows(qint64 pid) {
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {"search", "--onlyvisible", "--pid", QString::number(pid), "--name",
                  QStringLiteral("^%1$").arg(QString::fromUtf8(kProductTitle))});
    search.waitForFinished(10000);
    ShownWindows shown;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return shown;
    for (const QString& id : QString::fromUtf8(search.readAllStandardOutput()).split('\n')) {
        if (id.isEmpty())
            continue;
        Window owner = 0;
        if (XGetTransientForHint(display, id.toULong(), &owner))
            ++shown.boxes;
        else
            ++shown.main;
    }
    XCloseDisplay(display);
    return shown;
}

std::ostream& operator<<(std::ostream& os, const ShownWindows& w) {
    return os << w.main << " main window(s), " << w.boxes << " box(es)";
}

bool serverHasXWaylandExtension() {
    Display* display = XOpenDisplay(nullptr);
    int opcode = 0, event = 0, error = 0;
    const bool has = display && XQueryExtension(display, "XWAYLAND", &opcode, &event, &error);
    if (display)
        XCloseDisplay(display);
    return has;
}

// --- weston with XWayland: the compositor offers neither screencopy nor the
// virtual pointer, and there is no portal, so only its X side is left.

TEST(OnWeston, TheChooserTakesTheXSideWithItsNotice) {
    // Which sign the server gives: older Xwayland (Debian 12's) has no
    // extension of its own, only its outputs' names.
    std::printf("XWAYLAND extension: %s\n", serverHasXWaylandExtension() ? "present" : "absent");
    PlatformSession session = createPlatformSession();
    ASSERT_TRUE(session.desktop) << session.error;
    EXPECT_EQ(session.record.backend, "xwayland");
    EXPECT_EQ(session.record.qtPlatform, "xcb");
    EXPECT_NE(session.record.notice.find(kNoticeSays), std::string::npos) << session.record.notice;
}

TEST(OnWeston, TheProgramShowsTheNoticeOverItsWindow) {
    Program program;
    ASSERT_TRUE(program.started());
    const std::string line = program.usingLine();
    EXPECT_EQ(line.rfind("huetap: using xwayland: the Wayland compositor offers no ", 0), 0u)
        << line << "\n"
        << program.errors().toStdString();
    ShownWindows shown;
    EXPECT_TRUE(waitFor([&] {
        shown = shownWindows(program.pid());
        return shown.main == 1 && shown.boxes == 1;
    })) << shown;
}

// --- a plain X server (Xvfb) with a WAYLAND_DISPLAY from another session:
// X11, and no word about Wayland windows.

enum class Stale { NoSocket, DeadSocket, FullPathToNothing };

struct StaleCase {
    const char* name;
    Stale stale;
};

// A runtime folder of the test's own whose WAYLAND_DISPLAY leads nowhere.
class StaleWaylandDisplay {
public:
    explicit StaleWaylandDisplay(Stale stale)
        : runtime_("XDG_RUNTIME_DIR", dir_.path()),
          wayland_("WAYLAND_DISPLAY", stale == Stale::FullPathToNothing
                                          ? dir_.path() + QStringLiteral("/gone/wayland-1")
                                          : QStringLiteral("wayland-0")) {
        if (stale == Stale::DeadSocket)
            leaveDeadSocket(dir_.path() + QStringLiteral("/wayland-0"));
    }

private:
    // What a compositor that crashed leaves: a socket file nobody listens on.
    static void leaveDeadSocket(const QString& path) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.toUtf8().constData(), sizeof address.sun_path - 1);
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
            << std::strerror(errno);
        close(fd);
    }

    QTemporaryDir dir_;
    EnvSet runtime_;
    EnvSet wayland_;
};

class OnPlainX : public ::testing::TestWithParam<StaleCase> {};

std::ostream& operator<<(std::ostream& os, const StaleCase& c) {
    return os << c.name;
}

TEST_P(OnPlainX, AStaleWaylandDisplayLeavesPlainX11) {
    const StaleWaylandDisplay stale(GetParam().stale);
    PlatformSession session = createPlatformSession();
    ASSERT_TRUE(session.desktop) << session.error;
    EXPECT_EQ(session.record.backend, "x11");
    EXPECT_EQ(session.record.qtPlatform, "xcb");
    EXPECT_EQ(session.record.notice, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, OnPlainX,
                         ::testing::Values(StaleCase{"no_socket", Stale::NoSocket},
                                           StaleCase{"dead_socket", Stale::DeadSocket},
                                           StaleCase{"full_path_to_nothing",
                                                     Stale::FullPathToNothing}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(OnPlainXProgram, AStaleWaylandDisplayShowsNoNotice) {
    const StaleWaylandDisplay stale(Stale::DeadSocket);
    Program program;
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.usingLine(),
              "huetap: using x11: cannot reach the Wayland compositor at WAYLAND_DISPLAY=wayland-0")
        << program.errors().toStdString();
    ShownWindows shown;
    ASSERT_TRUE(waitFor([&] { return (shown = shownWindows(program.pid())).main == 1; })) << shown;
    // The box would open right after the window: give it the time to show.
    settle(1000);
    EXPECT_EQ(shownWindows(program.pid()).boxes, 0);
}

} // namespace
} // namespace huetap
