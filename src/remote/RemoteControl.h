#pragma once
// Start and stop from outside the program: on Linux a D-Bus object on the
// session bus, named after the application id, whose Start() and Stop() do
// what the start and stop hotkeys do. Compositors without global hotkeys
// (wlroots) and scripts bind their keys to it.

#include <QObject>
#include <QString>
#include <memory>

namespace huetap {

class TMForm;

// The bus name, object path and interface the program answers on.
QString remoteServiceName();
QString remoteObjectPath();

// Publishes the remote control of `form` for as long as the result lives;
// null, with the reason in `error`, when it cannot be offered (no session
// bus, the name taken by another instance, no D-Bus on this platform).
std::unique_ptr<QObject> publishRemoteControl(TMForm& form, QString& error);

// Where an instance of the program holds the bus name already, asks it to
// bring its window to the front (its Raise()); true when it answered. False
// without a session bus, without such an instance, or without D-Bus.
bool raiseRunningInstance();

} // namespace huetap
