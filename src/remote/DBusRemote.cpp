// The remote control as a D-Bus object on the session bus: Start() and Stop()
// go through the exception guard to the hotkeys' own rules.
#include "RemoteControl.h"

#include "engine/Guarded.h"
#include "ui/uFMain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QPointer>

namespace huetap {

namespace {

// A running instance answers at once; one that hangs is not waited for long.
constexpr int kRaiseTimeoutMs = 5000;

class DBusRemote : public QObject {
    Q_OBJECT
public:
    explicit DBusRemote(TMForm& form) : form_(&form) {}
    ~DBusRemote() override {
        if (!published_)
            return; // what a refused one would release belongs to another
        if (form_)
            form_->SetBusName({});
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(remoteObjectPath());
        bus.unregisterService(remoteServiceName());
    }
    void setPublished() { published_ = true; }

public slots:
    // The start hotkey: starts unless a click phase runs.
    void Start() {
        Guarded([this] {
            if (form_)
                form_->HotKeyStart();
        });
    }
    // The stop hotkey: stops and brings the window back.
    void Stop() {
        Guarded([this] {
            if (form_)
                form_->HotKeyStop();
        });
    }
    // The program started again: the window comes to the front instead,
    // a modal dialog of ours in front of it; a run goes on.
    void Raise() {
        Guarded([this] {
            if (form_)
                form_->BringToFront();
        });
    }

private:
    QPointer<TMForm> form_;
    bool published_ = false;
};

} // namespace

QString remoteServiceName() {
    return QStringLiteral(HUETAP_APP_ID);
}

QString remoteObjectPath() {
    return QLatin1Char('/') + remoteServiceName().replace(QLatin1Char('.'), QLatin1Char('/'));
}

std::unique_ptr<QObject> publishRemoteControl(TMForm& form, QString& error) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        error = QStringLiteral("no D-Bus session bus: ") + bus.lastError().message();
        return nullptr;
    }
    auto remote = std::make_unique<DBusRemote>(form);
    if (!bus.registerObject(remoteObjectPath(), remoteServiceName(), remote.get(),
                            QDBusConnection::ExportAllSlots)) {
        error =
            QStringLiteral("cannot publish ") + remoteObjectPath() + QStringLiteral(" on D-Bus");
        return nullptr;
    }
    if (!bus.registerService(remoteServiceName())) {
        bus.unregisterObject(remoteObjectPath());
        error = QStringLiteral("the D-Bus name ") + remoteServiceName() +
                QStringLiteral(" is taken (is Huetap running already?)");
        return nullptr;
    }
    remote->setPublished();
    form.SetBusName(remoteServiceName());
    return remote;
}

bool raiseRunningInstance() {
    // A connection of its own, answered while a local loop runs: the
    // instance may be this very process (as in tests), which must be free to
    // answer.
    const QString name = QStringLiteral("huetap-raise");
    bool raised = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        if (bus.isConnected() && bus.interface()->isServiceRegistered(remoteServiceName())) {
            const QDBusMessage call =
                QDBusMessage::createMethodCall(remoteServiceName(), remoteObjectPath(),
                                               remoteServiceName(), QStringLiteral("Raise"));
            QDBusPendingCallWatcher watcher(bus.asyncCall(call, kRaiseTimeoutMs));
            QEventLoop loop;
            QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop,
                             guarded(&loop, &QEventLoop::quit));
            if (!watcher.isFinished())
                loop.exec();
            raised = !watcher.isError();
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return raised;
}

} // namespace huetap

#include "DBusRemote.moc"
