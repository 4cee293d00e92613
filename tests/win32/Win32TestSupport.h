#pragma once
// What the Windows tests stand on: bounded waits that keep Qt's (and so the
// thread's Win32) messages flowing, and the helper program win32_target as a
// child process that dies with the test.

#include "support/Wait.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const QString& s) {
    return os << s.toStdString();
}

namespace huetap::win32test {

// The bounded waits keep Qt's, and so the thread's Win32, messages flowing.
using test::settle;
using test::waitFor;

// win32_target (next to the test program) with `args`; killed with the object.
class Target {
public:
    explicit Target(const QStringList& args);
    ~Target();
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    // The complete lines written so far, "ready" lines left out.
    QStringList events();
    bool ready();
    QProcess& process() { return process_; }

private:
    void read();

    QProcess process_;
    QByteArray partial_;
    QStringList lines_;
};

// A window of win32_target at (x, y); waits until it has painted itself.
bool showTarget(Target& target);
// Runs win32_target keys: a second program types Ctrl (etc.) + the key.
bool typeKeyFromAnotherProgram(unsigned modifiers, unsigned vk);

} // namespace huetap::win32test
