#pragma once
// The remote control's tests: the main window on the fake desktop, with its
// remote control published on a private session bus (dbus-run-session), and
// a second connection that calls it as a script would.

#include "engine/fake/FakePump.h"
#include "engine/fake/FakeTimer.h"
#include "remote/RemoteControl.h"
#include "support/FrameTestApp.h"
#include "ui/ScriptWindow.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>

#include <functional>

namespace huetap {

// Pumps the GUI thread until `done`; bounded against a hang only, never
// asserted on.
inline void pumpUntil(const std::function<bool()>& done) {
    QElapsedTimer bound;
    bound.start();
    while (!done() && bound.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A second connection to the bus, as busctl or a compositor's key binding.
class BusCaller {
public:
    BusCaller() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "caller")) {}
    ~BusCaller() { QDBusConnection::disconnectFromBus("caller"); }

    // Calls a method of the remote control and pumps the GUI thread until the
    // answer comes; false on a D-Bus error or no answer.
    bool call(const char* method) { return answer(method).type() == QDBusMessage::ReplyMessage; }
    // The answer to a call of `method` with `args` on `iface` (the remote
    // control's own when null); an error message when none came.
    QDBusMessage answer(const char* method, const QList<QVariant>& args = {},
                        const char* iface = nullptr) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            remoteServiceName(), remoteObjectPath(),
            iface ? QString::fromLatin1(iface) : remoteServiceName(), QString::fromLatin1(method));
        m.setArguments(args);
        QDBusPendingCall pending = bus_.asyncCall(m, 10000);
        pumpUntil([&] { return pending.isFinished(); });
        return pending.isFinished() ? pending.reply()
                                    : QDBusMessage::createError(QStringLiteral("no.answer"), {});
    }
    QDBusConnection& bus() { return bus_; }
    bool claimName() { return bus_.registerService(remoteServiceName()); }
    void releaseName() { bus_.unregisterService(remoteServiceName()); }
    bool nameHasOwner() {
        return bus_.interface()->isServiceRegistered(remoteServiceName()).value();
    }

private:
    QDBusConnection bus_;
};

class RemoteTest : public ::testing::Test {
protected:
    RemoteTest() {
        ReadScreenSize();
        form = std::make_unique<TMainForm>();
        host = std::make_unique<TScriptWindow>(*form);
        form->show();
    }
    ~RemoteTest() override {
        remote.reset();
        form.reset();
    }
    void publish() {
        QString error;
        remote = publishRemoteControl(*host, error);
        ASSERT_TRUE(remote) << error.toStdString();
    }
    FakeTimer& timer() { return static_cast<FakeTimer&>(*form->FCtrl->FTimer); }

    FakeTimerScope timers;
    FakeDesktopScope fake{800, 600, 0xFFFFFFu};
    FakeDesktop* screen = fake.get();
    FakePumpScope pumpScope;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TScriptWindow> host;
    std::unique_ptr<QObject> remote;
    BusCaller caller;
};

} // namespace huetap
