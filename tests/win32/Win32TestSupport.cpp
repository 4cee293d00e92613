// Bounded waits and the win32_target child process for the Windows tests.
#include "Win32TestSupport.h"

#include <QCoreApplication>

namespace huetap::win32test {

namespace {
QString targetProgram() {
    return QCoreApplication::applicationDirPath() + "/win32_target.exe";
}
} // namespace

Target::Target(const QStringList& args) {
    // The child's error output goes to the test's own, while standard output stays a pipe for
    // read().
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(targetProgram(), args);
    process_.waitForStarted(10000);
}

Target::~Target() {
    process_.kill();
    process_.waitForFinished(5000);
}

void Target::read() {
    partial_ += process_.readAllStandardOutput();
    // Takes complete lines only; half a line waits in partial_ for its rest. trimmed() also drops
    // the carriage return of a Windows line end.
    for (qsizetype end; (end = partial_.indexOf('\n')) >= 0;) {
        lines_ << QString::fromLatin1(partial_.left(end)).trimmed();
        partial_.remove(0, end + 1);
    }
}

QStringList Target::events() {
    read();
    // Filters a copy, because ready() still looks for "ready" in lines_.
    QStringList events = lines_;
    events.removeAll("ready");
    return events;
}

bool Target::ready() {
    read();
    return lines_.contains("ready");
}

bool showTarget(Target& target) {
    return waitFor([&] { return target.ready(); });
}

bool typeKeyFromAnotherProgram(unsigned modifiers, unsigned vk) {
    // Blocks until the child exits; 0 means SendInput took every key event.
    return QProcess::execute(targetProgram(),
                             {"keys", QString::number(modifiers), QString::number(vk)}) == 0;
}

} // namespace huetap::win32test
