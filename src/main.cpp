// Program entry: the desktop services, the screen size, then the main window.
#include "Product.h"
#include "platform/Desktop.h"
#include "remote/RemoteControl.h"
#include "search/BitmapData.h"
#include "ui/ScriptWindow.h"
#include "ui/SessionNotice.h"
#include "ui/uMain2.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    // The desktop first: without it nothing could be read or clicked, and
    // without an X display the window system could not start either. Say so
    // plainly instead of clicking blind.
    huetap::PlatformSession session = huetap::createPlatformSession();
    if (!session.desktop) {
        std::fprintf(stderr, "huetap: %s\n", session.error.c_str());
        return 1;
    }

    // The windows must live on the window system that the desktop reads and
    // clicks (under XWayland the X side, not the Wayland one), unless the
    // user says otherwise.
    const std::string& platform = session.record.qtPlatform;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !platform.empty())
        qputenv("QT_QPA_PLATFORM", platform.c_str());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(huetap::kProductName));
    // Docks and window lists match the window to its menu entry and icon by
    // this name (<id>.desktop).
    QGuiApplication::setDesktopFileName(QString::fromUtf8(huetap::kAppId));
    // Started again: the running one comes to the front instead of a second
    // window and tray icon that could have neither the hotkeys nor the bus.
    // On Wayland the desktop decides whether that window comes forward:
    // without the launcher's activation token GNOME keeps it behind.
    if (huetap::raiseRunningInstance()) {
        if (QGuiApplication::platformName() == QLatin1String("wayland"))
            std::fprintf(stderr,
                         "huetap: already running; its window was asked to come to the "
                         "front%s, which the desktop may refuse: look for it in the "
                         "desktop's window list\n",
                         qEnvironmentVariableIsEmpty("XDG_ACTIVATION_TOKEN")
                             ? ""
                             : " with the launcher's activation token");
        else
            std::fprintf(stderr, "huetap: already running; its window was brought to the front\n");
        return 0;
    }
    // Ends before the application, after the window: releases the hotkeys and
    // the desktop's resources.
    const huetap::DesktopScope installed(std::move(session.desktop), std::move(session.record));
    huetap::ReadScreenSize();

    huetap::TMainForm form;
    form.show();
    // Start and stop from outside; without it the hotkeys still work.
    huetap::TScriptWindow scriptHost(form);
    QString remoteError;
    const auto remote = huetap::publishRemoteControl(scriptHost, remoteError);
    if (!remote)
        std::fprintf(stderr, "huetap: no remote control: %s\n", qPrintable(remoteError));
    huetap::ShowSessionNotice(&form, huetap::session().notice);
    // A desktop that needs the user's consent asks now; the window follows
    // its answer.
    huetap::desktop().openSession();
    return QApplication::exec();
}
