// Platforms without a session bus offer no remote control.
#include "RemoteControl.h"

namespace huetap {

QString remoteServiceName() {
    return QStringLiteral(HUETAP_APP_ID);
}

QString remoteObjectPath() {
    return QString();
}

std::unique_ptr<QObject> publishRemoteControl(IScriptHost&, QString& error) {
    error = QStringLiteral("no remote control on this platform");
    return nullptr;
}

bool raiseRunningInstance() {
    return false;
}

} // namespace huetap
