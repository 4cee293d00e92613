#pragma once
// Start, stop and script the program from outside: on Linux a D-Bus object
// on the session bus, named after the application id, whose Start() and
// Stop() do what the start and stop hotkeys do (compositors without global
// hotkeys bind their keys to them), and through which scripts read and write
// the settings, search the screen and run jobs of their own (the interface
// is installed as share/dbus-1/interfaces/<id>.xml). Windows has no session
// bus and no remote control.

#include <QObject>
#include <QString>
#include <memory>

namespace huetap {

class IScriptHost;

// The bus name, object path and interface the program answers on.
QString remoteServiceName();
QString remoteObjectPath();

// Publishes the remote control of `host` for as long as the result lives;
// null, with the reason in `error`, when it cannot be offered (no session
// bus, the name taken by another instance, no D-Bus on this platform).
std::unique_ptr<QObject> publishRemoteControl(IScriptHost& host, QString& error);

// Where an instance of the program holds the bus name already, asks it to
// bring its window to the front (its Raise()); true when it answered. False
// without a session bus, without such an instance, or without D-Bus.
bool raiseRunningInstance();

} // namespace huetap
