#include "X11LostConnection.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace huetap {

namespace {

bool reported = false;

// Socket descriptor -> display name of the connections being watched.
std::map<int, std::string>& watched() {
    static auto* fds = new std::map<int, std::string>; // outlives static destructors
    return *fds;
}

// Whether the server has closed the socket: drains what is still unread (the
// process is ending, nobody will read it) until the end or "nothing yet".
bool peerClosed(int fd) {
    char scratch[4096];
    for (int round = 0; round < 4096; ++round) {
        const ssize_t got = recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
        if (got == 0)
            return true;
        if (got < 0)
            return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    }
    return false;
}

void checkAtExit() {
    for (const auto& [fd, name] : watched())
        if (peerClosed(fd))
            reportLostConnection(name.c_str());
}

} // namespace

void reportLostConnection(const char* displayName) {
    if (reported)
        return;
    reported = true;
    std::fprintf(stderr, "huetap: lost the connection to the X display %s\n", displayName);
    std::fflush(stderr);
}

void watchConnection(Display* display) {
    static const bool registered = std::atexit(checkAtExit) == 0;
    (void)registered;
    watched()[ConnectionNumber(display)] = DisplayString(display);
}

void unwatchConnection(Display* display) {
    watched().erase(ConnectionNumber(display));
}

} // namespace huetap
