#pragma once
// What every conversation with the desktop portal does the same way: each
// request goes out under a new handle token, with its Response subscribed
// before the call so that no answer can come first; only the current
// request's answer and the current call's reply count (a newer round drops
// what an older one still gets); a bounded wait for the answers that need no
// user; the session handle the portal gave, its Closed signal and
// Session.Close. The conversations (PortalSession, PortalShortcuts) keep only
// their steps.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <cstdint>
#include <functional>

class QDBusPendingCall;
class QDBusPendingCallWatcher;

namespace huetap {

inline constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
inline constexpr const char* kRemoteDesktopInterface = "org.freedesktop.portal.RemoteDesktop";
inline constexpr const char* kScreenCastInterface = "org.freedesktop.portal.ScreenCast";
inline constexpr const char* kGlobalShortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";

// Where the portal answers the request of `token` from this connection.
QString portalRequestPath(const QDBusConnection& bus, const QString& token);

// An object path the portal sent: a string in its documentation, an object
// path in some implementations.
QString portalPathOf(const QVariant& value);

// Receives a D-Bus signal and hands it on under the exception guard.
class DBusRelay : public QObject {
    Q_OBJECT
public:
    std::function<void(const QDBusMessage&)> handler;
public slots:
    void guarded(const QDBusMessage& message);
};

class PortalRequest : public QObject {
public:
    struct Handlers {
        // The current request's answer: 0 granted, 1 cancelled, else failed.
        std::function<void(uint32_t response, const QVariantMap& results)> answered;
        // The current request's call answered an error.
        std::function<void(const QString& error)> callFailed;
        // A bounded wait for an answer is over.
        std::function<void()> timedOut;
        // The desktop closed the session (heard only where this is set).
        std::function<void()> closed;
    };

    // Tokens are `tokenPrefix` and a count; `answerMs` bounds each call and
    // each bounded answer.
    PortalRequest(QDBusConnection bus, QString tokenPrefix, int answerMs, Handlers handlers);

    QDBusConnection& bus() { return bus_; }
    int answerMs() const { return answerMs_; }
    // A new token of this conversation (for a request, or a session's handle).
    QString nextToken();

    // Sends `method` of `interface` as a request (options last, with the
    // handle token); `bounded`: the answer is awaited answerMs at most.
    void ask(const char* interface, const char* method, QVariantList args, QVariantMap options,
             bool bounded);
    // A method of the portal that is no request; `replied` hears its reply
    // unless another call or request went out since, or forget() came.
    void call(const char* interface, const char* method, QVariantList args,
              std::function<void(QDBusPendingCallWatcher&)> replied);
    // Whatever the current request or call answers from now on is too late.
    void forget();

    // The session handle of CreateSession's answer; false where it has none.
    bool takeSession(const QVariant& handle);
    const QString& sessionPath() const { return sessionPath_; }
    QVariant sessionArgument() const { return QVariant::fromValue(QDBusObjectPath(sessionPath_)); }
    // Closes the session (Session.Close), if any.
    void closeSession();
    // Forgets the session without closing it (the portal closes it itself).
    void dropSession();

private:
    void responded(const QDBusMessage& signal);
    void sessionClosed(const QDBusMessage& signal);
    void track(const QDBusPendingCall& pending,
               std::function<void(QDBusPendingCallWatcher&)> replied);
    void waitOver();
    void replyCame(QDBusPendingCallWatcher* watcher);
    void requestFailed(QDBusPendingCallWatcher& watcher);
    void watchClosed(bool on);

    QDBusConnection bus_;
    QString tokenPrefix_;
    int answerMs_;
    Handlers handlers_;
    QTimer answerTimer_;
    DBusRelay responses_;
    DBusRelay closings_;
    QString requestPath_;
    QDBusPendingCallWatcher* call_ = nullptr; // the call whose reply counts
    std::function<void(QDBusPendingCallWatcher&)> replied_;
    QString sessionPath_;
    uint32_t tokens_ = 0;
};

} // namespace huetap
