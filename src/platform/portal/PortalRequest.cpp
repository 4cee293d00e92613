/*
 * Runs one conversation with the desktop portal over D-Bus. A request has two outcomes on separate
 * paths: the method's own reply goes through track() and replyCame(), where only an error matters,
 * while the real answer arrives later as a Response signal through a relay into responded(). Plain
 * calls use the reply path alone. Both kinds share one slot, call_ with replied_, so the newest
 * call displaces the one before. The session's path is held beside this and decides whether Closed
 * is listened for and whether there is anything to close.
 */
#include "PortalRequest.h"

#include "PortalLog.h"
#include "Product.h"
#include "common/Guarded.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QSet>

namespace huetap {

// Debug output is off below warning level, so the qCDebug lines here appear only once a logging
// rule such as huetap.portal.debug=true enables them.
Q_LOGGING_CATEGORY(lcPortal, "huetap.portal", QtWarningMsg)

namespace {

constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
constexpr const char* kSessionInterface = "org.freedesktop.portal.Session";

// Once per connection, before its first request: a portal of 1.19 or
// newer takes the app id of a program that is no sandboxed app from this
// call (where a menu entry of that id is installed), and GNOME's global
// shortcuts need one. Older portals answer an error, which changes nothing.
void registerHostApp(QDBusConnection& bus) {
    static QSet<QString> registered; // unique names of the connections
    if (registered.contains(bus.baseService()))
        return;
    // Noted before the outcome is known, so a refused registration is not tried again on this
    // connection.
    registered.insert(bus.baseService());
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kPortalService), QLatin1String(kPortalPath),
        QStringLiteral("org.freedesktop.host.portal.Registry"), QStringLiteral("Register"));
    call << QString::fromUtf8(kAppId) << QVariantMap();
    // Not waited for: the portal takes the calls of one connection in order.
    bus.send(call);
}

QDBusMessage portalCall(const char* interface, const char* method, const QVariantList& args) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                                       QLatin1String(interface), QLatin1String(method));
    call.setArguments(args);
    return call;
}

} // namespace

// The portal derives the same path from the caller's unique name, which is why it can be known
// before the call: sender ":1.42" and token "abc3" give
// "/org/freedesktop/portal/desktop/request/1_42/abc3".
QString portalRequestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("%1/request/%2/%3").arg(QLatin1String(kPortalPath), sender, token);
}

QString portalPathOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

void DBusRelay::guarded(const QDBusMessage& message) {
    runGuarded([&] {
        if (handler)
            handler(message);
    });
}

PortalRequest::PortalRequest(QDBusConnection bus, QString tokenPrefix, int answerMs,
                             Handlers handlers)
    : bus_(std::move(bus)), tokenPrefix_(std::move(tokenPrefix)), answerMs_(answerMs),
      handlers_(std::move(handlers)) {
    answerTimer_.setSingleShot(true);
    connect(&answerTimer_, &QTimer::timeout, this, guarded(this, &PortalRequest::waitOver));
    responses_.handler = [this](const QDBusMessage& m) { responded(m); };
    closings_.handler = [this](const QDBusMessage& m) { sessionClosed(m); };
}

// Counts up before use, so the first token ends in 1. Objects sharing a connection need different
// prefixes, or their request paths would coincide.
QString PortalRequest::nextToken() {
    return tokenPrefix_ + QString::number(++tokens_);
}

void PortalRequest::ask(const char* interface, const char* method, QVariantList args,
                        QVariantMap options, bool bounded) {
    registerHostApp(bus_);
    const QString token = nextToken();
    options.insert(QStringLiteral("handle_token"), token);
    if (!requestPath_.isEmpty())
        bus_.disconnect({}, requestPath_, QLatin1String(kRequestInterface),
                        QStringLiteral("Response"), &responses_, SLOT(guarded(QDBusMessage)));
    requestPath_ = portalRequestPath(bus_, token);
    bus_.connect({}, requestPath_, QLatin1String(kRequestInterface), QStringLiteral("Response"),
                 &responses_, SLOT(guarded(QDBusMessage)));
    args.append(options);
    qCDebug(lcPortal) << "request" << interface << method << args;
    // The reply only carries the request path and comes at once, dialog or not.
    track(bus_.asyncCall(portalCall(interface, method, args), answerMs_),
          [this](QDBusPendingCallWatcher& w) { requestFailed(w); });
    // An unbounded request must also stop the timer: one still running from an earlier bounded
    // request would otherwise report a timeout while the user is reading the dialog.
    if (bounded)
        answerTimer_.start(answerMs_);
    else
        answerTimer_.stop();
}

// Leaves the Response subscription and answerTimer_ as they are. When answerMs_ runs out the
// watcher finishes with an error, so `replied` has to check isError().
void PortalRequest::call(const char* interface, const char* method, QVariantList args,
                         std::function<void(QDBusPendingCallWatcher&)> replied) {
    qCDebug(lcPortal) << "call" << interface << method << args;
    track(bus_.asyncCall(portalCall(interface, method, args), answerMs_), std::move(replied));
}

void PortalRequest::track(const QDBusPendingCall& pending,
                          std::function<void(QDBusPendingCallWatcher&)> replied) {
    call_ = new QDBusPendingCallWatcher(pending, this);
    replied_ = std::move(replied);
    connect(call_, &QDBusPendingCallWatcher::finished, this,
            guarded(this, &PortalRequest::replyCame));
}

void PortalRequest::waitOver() {
    qCDebug(lcPortal) << "no answer within" << answerMs_ << "ms";
    if (handlers_.timedOut)
        handlers_.timedOut();
}

// The pending call is not cancelled: its watcher still finishes, no longer matches call_, and is
// deleted in replyCame().
void PortalRequest::forget() {
    answerTimer_.stop();
    call_ = nullptr;
    replied_ = nullptr;
}

// The reply of a call given up already (timed out, or of a session that
// failed since) is dropped: a newer round goes on.
void PortalRequest::replyCame(QDBusPendingCallWatcher* watcher) {
    // Scheduled before the check so that watchers of displaced calls are freed too; deletion waits
    // for the event loop, so `replied` can still read this one.
    watcher->deleteLater();
    if (watcher != call_) {
        qCDebug(lcPortal) << "dropped the reply of a call given up";
        return;
    }
    // The slot is emptied before the callback runs, because the callback may send the next request
    // and fill it again; clearing afterwards would lose that new call.
    call_ = nullptr;
    auto replied = std::move(replied_);
    if (watcher->isError())
        qCDebug(lcPortal) << "error" << watcher->error().name() << watcher->error().message();
    if (replied)
        replied(*watcher);
}

// Success is ignored here, and the answer timer keeps running until the Response comes.
void PortalRequest::requestFailed(QDBusPendingCallWatcher& watcher) {
    if (watcher.isError() && handlers_.callFailed)
        handlers_.callFailed(watcher.error().message());
}

void PortalRequest::responded(const QDBusMessage& signal) {
    if (signal.path() != requestPath_ || signal.arguments().size() < 2)
        return;
    const uint32_t response = signal.arguments().at(0).toUInt();
    const QVariantMap results = qdbus_cast<QVariantMap>(signal.arguments().at(1));
    qCDebug(lcPortal) << "answer" << signal.path() << response << results;
    // Stopped before the handler, which may ask the next bounded question and restart the timer.
    answerTimer_.stop();
    if (handlers_.answered)
        handlers_.answered(response, results);
}

// An empty handle subscribes to nothing and returns false. The old path is overwritten without
// unsubscribing, so an earlier session must be closed or dropped first.
bool PortalRequest::takeSession(const QVariant& handle) {
    sessionPath_ = portalPathOf(handle);
    qCDebug(lcPortal) << "session" << sessionPath_;
    watchClosed(true);
    return !sessionPath_.isEmpty();
}

// Works on the current sessionPath_: call it after the path is set and before it is cleared.
void PortalRequest::watchClosed(bool on) {
    if (!handlers_.closed || sessionPath_.isEmpty())
        return;
    if (on)
        bus_.connect({}, sessionPath_, QLatin1String(kSessionInterface), QStringLiteral("Closed"),
                     &closings_, SLOT(guarded(QDBusMessage)));
    else
        bus_.disconnect({}, sessionPath_, QLatin1String(kSessionInterface),
                        QStringLiteral("Closed"), &closings_, SLOT(guarded(QDBusMessage)));
}

void PortalRequest::sessionClosed(const QDBusMessage& signal) {
    if (signal.path() != sessionPath_)
        return;
    qCDebug(lcPortal) << "the desktop closed" << sessionPath_;
    // With the path cleared first, a closeSession() from the handler sends nothing. closed() needs
    // no test, since the signal is subscribed only where that handler is set.
    dropSession(); // gone already: nothing to close
    handlers_.closed();
}

void PortalRequest::closeSession() {
    if (sessionPath_.isEmpty())
        return;
    qCDebug(lcPortal) << "close" << sessionPath_;
    // Unsubscribed before Close goes out, so that our own closing is not reported as the
    // desktop's.
    watchClosed(false);
    bus_.call(QDBusMessage::createMethodCall(QLatin1String(kPortalService), sessionPath_,
                                             QLatin1String(kSessionInterface),
                                             QStringLiteral("Close")),
              QDBus::NoBlock);
    sessionPath_.clear();
}

void PortalRequest::dropSession() {
    watchClosed(false);
    sessionPath_.clear();
}

} // namespace huetap
