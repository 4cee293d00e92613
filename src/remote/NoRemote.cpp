// Platforms without a session bus offer no remote control.
#include "RemoteControl.h"

#include "Product.h"

namespace huetap {

QString remoteServiceName() {
    return QString::fromUtf8(kAppId);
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
