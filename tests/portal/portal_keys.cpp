// The portal desktop's hotkeys against a real desktop, run by hand inside a
// session: registers the start and stop keys as the window does, prints what
// the desktop gave (the line under the hotkey boxes) and every press, until
// SECONDS have passed.
//   portal_keys ctrl|ctrl+shift START STOP SECONDS     (START, STOP: 1..12 for F1..F12)
// Exit status 0 when the desktop gave keys.
#include "platform/portal/PortalOpen.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace huetap;

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: portal_keys ctrl|ctrl+shift START STOP SECONDS\n");
        return 2;
    }
    const uint32_t modifiers = kModControl | (std::strstr(argv[1], "shift") ? kModShift : 0);
    const uint32_t start = kKeyF1 - 1 + static_cast<uint32_t>(std::atoi(argv[2]));
    const uint32_t stop = kKeyF1 - 1 + static_cast<uint32_t>(std::atoi(argv[3]));
    std::string error;
    auto desktop = openPortalDesktop(error);
    if (!desktop) {
        std::printf("no portal: %s\n", error.c_str());
        return 1;
    }
    QCoreApplication app(argc, argv);
    desktop->setHotKeysHandler([](const HotKeysStatus& s) {
        std::printf("keys given %d: '%s' ('%s')\n", s.given, s.text.c_str(), s.detail.c_str());
        std::fflush(stdout);
    });
    desktop->setHotKeyHandler([](int32_t id, uint32_t mods, uint32_t vk) {
        std::printf("pressed id %d modifiers %u key F%u\n", id, mods, vk - kKeyF1 + 1);
        std::fflush(stdout);
    });
    const bool a = desktop->registerHotKey(desktop->addAtom(kStartHotKeyName), modifiers, start);
    const bool b = desktop->registerHotKey(desktop->addAtom(kStopHotKeyName), modifiers, stop);
    std::printf("registered %d %d\n", a, b);
    std::fflush(stdout);
    QTimer::singleShot(std::atoi(argv[4]) * 1000, &app, &QCoreApplication::quit);
    app.exec();
    return desktop->hotKeysStatus().given ? 0 : 1;
}
