#pragma once
// Runs wl_test_client (a window of known pixels on one output) and reads the
// pointer events it logs.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <string>

namespace huetap::test {

class WaylandTestClient {
public:
    // Starts the client on the sway output of that name (its workspace is
    // focused first, where sway puts new windows) and waits until its first
    // frame is shown.
    WaylandTestClient(const QString& output, const QStringList& args);
    ~WaylandTestClient();

    bool ready() const { return ready_; }
    // Waits (boundedly) for a logged line that starts with one of the
    // prefixes; the lines before it are consumed. Returns the line, empty
    // when none came.
    std::string waitForLine(std::initializer_list<std::string> prefixes, int timeoutMs = 5000);

private:
    bool readLine(std::string& line, int timeoutMs);

    QProcess process_;
    bool ready_ = false;
};

} // namespace huetap::test
