// The test client process and its log of pointer events.
#include "WaylandTestClient.h"

#include <QElapsedTimer>

namespace huetap::test {

// A swaymsg failure leaves the client unstarted and ready_ false, as does no "ready" line within
// 20 seconds.
WaylandTestClient::WaylandTestClient(const QString& output, const QStringList& args) {
    if (QProcess::execute(QStringLiteral("swaymsg"), {"-q", "focus", "output", output}) != 0)
        return;
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(WL_TEST_CLIENT_EXE), args);
    ready_ = !waitForLine({"ready"}, 20000).empty();
}

WaylandTestClient::~WaylandTestClient() {
    // kill() does not wait for the exit, so the wait lets the process end before process_ is
    // destroyed.
    process_.kill();
    process_.waitForFinished(5000);
}

bool WaylandTestClient::readLine(std::string& line, int timeoutMs) {
    QElapsedTimer bound; // against a hang only
    bound.start();
    // One read can bring several lines, so buffered ones are taken without waiting; a partial line
    // waits on for the time left.
    while (!process_.canReadLine()) {
        const int left = timeoutMs - static_cast<int>(bound.elapsed());
        if (left <= 0 || !process_.waitForReadyRead(left))
            return false;
    }
    line = process_.readLine().trimmed().toStdString();
    return true;
}

std::string WaylandTestClient::waitForLine(std::initializer_list<std::string> prefixes,
                                           int timeoutMs) {
    std::string line;
    // timeoutMs starts anew for each line; rfind at 0 matches only the start, so "button" takes
    // "button 272 1".
    while (readLine(line, timeoutMs))
        for (const std::string& prefix : prefixes)
            if (line.rfind(prefix, 0) == 0)
                return line;
    return {};
}

} // namespace huetap::test
