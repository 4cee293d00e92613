#include "PortalSession.h"

#include "Product.h"
#include "engine/Guarded.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QSet>

namespace huetap {

namespace {

constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
constexpr const char* kSessionInterface = "org.freedesktop.portal.Session";
constexpr uint32_t kPointerDevice = 2;
constexpr uint32_t kMonitorSource = 1;
constexpr uint32_t kPersistWhileRunning = 1;

const char* const kAskingText =
    "Huetap asks the desktop to share the screen and to let it control the pointer: it reads "
    "the screen to find the colour and clicks where the colour shows. Please answer the "
    "desktop's dialog.";
const char* const kAgain = " Press START to ask again; the settings can be changed meanwhile.";

// The streams of Start's answer: a(ua{sv}).
std::vector<PortalStream> streamsOf(const QVariant& value) {
    std::vector<PortalStream> streams;
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return streams;
    const QDBusArgument arg = value.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        PortalStream s;
        QVariantMap props;
        arg.beginStructure();
        arg >> s.node >> props;
        arg.endStructure();
        if (props.contains(QStringLiteral("position"))) {
            const QDBusArgument pos =
                props.value(QStringLiteral("position")).value<QDBusArgument>();
            pos.beginStructure();
            pos >> s.x >> s.y;
            pos.endStructure();
            s.hasPosition = true;
        }
        if (props.contains(QStringLiteral("size"))) {
            const QDBusArgument size = props.value(QStringLiteral("size")).value<QDBusArgument>();
            size.beginStructure();
            size >> s.width >> s.height;
            size.endStructure();
        }
        streams.push_back(s);
    }
    arg.endArray();
    return streams;
}

// The session handle: a string in the portal's documentation, an object path
// in some implementations.
QString pathOf(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return v.value<QDBusObjectPath>().path();
    return v.toString();
}

} // namespace

void DBusRelay::guarded(const QDBusMessage& message) {
    Guarded([&] {
        if (handler)
            handler(message);
    });
}

PortalSession::PortalSession(QDBusConnection bus, PortalFeatures features, int answerMs)
    : bus_(std::move(bus)), features_(features), answerMs_(answerMs) {
    answerTimer_.setSingleShot(true);
    connect(&answerTimer_, &QTimer::timeout, this, guarded(this, &PortalSession::answerTimedOut));
    responses_.handler = [this](const QDBusMessage& m) { requestAnswered(m); };
    closings_.handler = [this](const QDBusMessage& m) { sessionClosed(m); };
}

PortalSession::~PortalSession() {
    quitting_ = true;
    // A session whose Start waits for the dialog is left to the portal: it
    // ends it when this connection goes.
    if (step_ != Step::Start)
        closeSession();
}

void PortalSession::setStatusHandler(std::function<void(const DesktopStatus&)> handler) {
    onStatus_ = std::move(handler);
}

void PortalSession::setStatus(DesktopState state, const std::string& text) {
    status_ = {state, text};
    if (onStatus_ && !quitting_)
        onStatus_(status_);
}

void PortalSession::start() {
    if (step_ != Step::Idle)
        return;
    setStatus(DesktopState::Asking, kAskingText);
    ask(Step::CreateSession, kRemoteDesktopInterface, "CreateSession", {},
        {{QStringLiteral("session_handle_token"), QStringLiteral("huetap%1").arg(++tokens_)}});
}

QString portalRequestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("%1/request/%2/%3").arg(QLatin1String(kPortalPath), sender, token);
}

// Once per connection, before its first request: a portal of 1.19 or
// newer takes the app id of a program that is no sandboxed app from this
// call (where a menu entry of that id is installed), and GNOME's global
// shortcuts need one. Older portals answer an error, which changes nothing.
void registerHostApp(QDBusConnection& bus) {
    static QSet<QString> registered; // unique names of the connections
    if (registered.contains(bus.baseService()))
        return;
    registered.insert(bus.baseService());
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kPortalService), QLatin1String(kPortalPath),
        QStringLiteral("org.freedesktop.host.portal.Registry"), QStringLiteral("Register"));
    call << QString::fromUtf8(kAppId) << QVariantMap();
    // Not waited for: the portal takes the calls of one connection in order.
    bus.send(call);
}

QDBusMessage portalRequest(QDBusConnection& bus, DBusRelay& responses, QString& requestPath,
                           const QString& token, const char* interface, const char* method,
                           QVariantList args, QVariantMap options) {
    registerHostApp(bus);
    options.insert(QStringLiteral("handle_token"), token);
    if (!requestPath.isEmpty())
        bus.disconnect({}, requestPath, QLatin1String(kRequestInterface),
                       QStringLiteral("Response"), &responses, SLOT(guarded(QDBusMessage)));
    requestPath = portalRequestPath(bus, token);
    bus.connect({}, requestPath, QLatin1String(kRequestInterface), QStringLiteral("Response"),
                &responses, SLOT(guarded(QDBusMessage)));
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                                       QLatin1String(interface), QLatin1String(method));
    args.append(options);
    call.setArguments(args);
    return call;
}

void PortalSession::ask(Step step, const char* interface, const char* method, QVariantList args,
                        QVariantMap options) {
    step_ = step;
    const QDBusMessage call =
        portalRequest(bus_, responses_, requestPath_, QStringLiteral("huetap%1").arg(++tokens_),
                      interface, method, std::move(args), std::move(options));
    // The reply only carries the request path and comes at once, dialog or not.
    call_ = new QDBusPendingCallWatcher(bus_.asyncCall(call, answerMs_), this);
    connect(call_, &QDBusPendingCallWatcher::finished, this,
            guarded(this, &PortalSession::callFailed));
    // The dialog waits for the user: only the steps without one are bounded.
    if (step == Step::Start)
        answerTimer_.stop();
    else
        answerTimer_.start(answerMs_);
}

// The method's own reply only carries the request path; an error ends here,
// unless it is that of a call given up already (timed out, or of a session
// that failed since): a newer round goes on.
void PortalSession::callFailed(QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    if (watcher != call_)
        return;
    call_ = nullptr;
    if (!watcher->isError())
        return;
    failed(DesktopState::Unavailable, "The desktop portal could not share the screen: " +
                                          watcher->error().message().toStdString() + "." + kAgain);
}

void PortalSession::answerTimedOut() {
    if (step_ == Step::Idle || step_ == Step::Start || step_ == Step::Answered ||
        step_ == Step::Running)
        return;
    failed(DesktopState::Unavailable,
           "The desktop portal did not answer (is xdg-desktop-portal running?)." +
               std::string(kAgain));
}

void PortalSession::requestAnswered(const QDBusMessage& signal) {
    if (signal.path() != requestPath_ || signal.arguments().size() < 2 || step_ == Step::Idle ||
        step_ == Step::Running)
        return; // a late answer to a request given up already
    answerTimer_.stop();
    const Step answered = step_;
    step_ = Step::Answered;
    const uint32_t response = signal.arguments().at(0).toUInt();
    const QVariantMap results = qdbus_cast<QVariantMap>(signal.arguments().at(1));
    if (response == 1) {
        failed(DesktopState::Refused, "The desktop did not share the screen: the dialog was "
                                      "cancelled or could not be shown. Huetap cannot see or "
                                      "click anything." +
                                          std::string(kAgain));
        return;
    }
    if (response != 0) {
        failed(DesktopState::Unavailable,
               "The desktop portal could not start the screen sharing." + std::string(kAgain));
        return;
    }
    nextStep(answered, results);
}

void PortalSession::nextStep(Step answered, const QVariantMap& results) {
    switch (answered) {
    case Step::CreateSession:
        sessionPath_ = pathOf(results.value(QStringLiteral("session_handle")));
        bus_.connect({}, sessionPath_, QLatin1String(kSessionInterface), QStringLiteral("Closed"),
                     &closings_, SLOT(guarded(QDBusMessage)));
        selectDevices();
        return;
    case Step::SelectDevices:
        selectSources();
        return;
    case Step::SelectSources:
        ask(Step::Start, kRemoteDesktopInterface, "Start",
            {QVariant::fromValue(QDBusObjectPath(sessionPath_)), QString()}, {});
        return;
    case Step::Start:
        openPipeWire(results);
        return;
    case Step::Idle:
    case Step::Answered:
    case Step::Running:
        return;
    }
}

// The pointer; where the portal can keep the grant while the program runs
// (RemoteDesktop version 2), the token of the last grant skips the dialog.
void PortalSession::selectDevices() {
    QVariantMap options{{QStringLiteral("types"), kPointerDevice}};
    if (features_.remoteDesktopVersion >= 2) {
        options.insert(QStringLiteral("persist_mode"), kPersistWhileRunning);
        if (!restoreToken_.isEmpty())
            options.insert(QStringLiteral("restore_token"), restoreToken_);
    }
    ask(Step::SelectDevices, kRemoteDesktopInterface, "SelectDevices",
        {QVariant::fromValue(QDBusObjectPath(sessionPath_))}, options);
}

// Every monitor, with the pointer as metadata where offered (the pick-up
// follows it, and a click can put it back).
void PortalSession::selectSources() {
    QVariantMap options{{QStringLiteral("types"), kMonitorSource},
                        {QStringLiteral("multiple"), true}};
    if (features_.pointerAsMetadata())
        options.insert(QStringLiteral("cursor_mode"), kCursorMetadata);
    ask(Step::SelectSources, kScreenCastInterface, "SelectSources",
        {QVariant::fromValue(QDBusObjectPath(sessionPath_))}, options);
}

void PortalSession::openPipeWire(const QVariantMap& results) {
    const QString token = results.value(QStringLiteral("restore_token")).toString();
    if (!token.isEmpty())
        restoreToken_ = token;
    if (!(results.value(QStringLiteral("devices")).toUInt() & kPointerDevice)) {
        failed(DesktopState::Refused,
               "The desktop shared the screen but not the pointer, so Huetap could not click. "
               "In the desktop's dialog, turn on \"Allow remote interaction\" (GNOME) or allow "
               "the pointer." +
                   std::string(kAgain));
        return;
    }
    streams_ = streamsOf(results.value(QStringLiteral("streams")));
    step_ = Step::Running;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kPortalService), QLatin1String(kPortalPath),
        QLatin1String(kScreenCastInterface), QStringLiteral("OpenPipeWireRemote"));
    call.setArguments({QVariant::fromValue(QDBusObjectPath(sessionPath_)), QVariantMap()});
    call_ = new QDBusPendingCallWatcher(bus_.asyncCall(call, answerMs_), this);
    connect(call_, &QDBusPendingCallWatcher::finished, this,
            guarded(this, &PortalSession::pipeWireOpened));
}

void PortalSession::pipeWireOpened(QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    if (watcher != call_)
        return; // the remote of a session that ended before it came
    call_ = nullptr;
    QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
    if (reply.isError() || !reply.value().isValid()) {
        failed(DesktopState::Unavailable, "The desktop portal gave no screen frames: " +
                                              reply.error().message().toStdString() + "." + kAgain);
        return;
    }
    // Ready once the streams are open, so that whoever hears it (a START
    // that waited for the grant) finds the screen's size; unless opening
    // them ended the session.
    const DesktopState asking = status_.state;
    if (started_)
        started_({reply.value(), streams_});
    if (status_.state == asking)
        setStatus(DesktopState::Ready, {});
}

void PortalSession::sessionClosed(const QDBusMessage& signal) {
    if (signal.path() != sessionPath_)
        return;
    bus_.disconnect({}, sessionPath_, QLatin1String(kSessionInterface), QStringLiteral("Closed"),
                    &closings_, SLOT(guarded(QDBusMessage)));
    sessionPath_.clear(); // gone already: nothing to close
    failed(DesktopState::Ended, "The desktop ended the screen sharing, so the run was stopped "
                                "and nothing more is clicked." +
                                    std::string(kAgain));
}

void PortalSession::end(const std::string& why) {
    failed(DesktopState::Ended, why + kAgain);
}

// Back to idle with the reason; the session, if any, is closed unless its
// Start still waits for the dialog (then the portal closes it with our
// connection, or when its answer comes).
void PortalSession::failed(DesktopState state, const std::string& text) {
    answerTimer_.stop();
    call_ = nullptr; // whatever it answers now is too late
    const bool startPending = step_ == Step::Start;
    step_ = Step::Idle;
    if (!startPending)
        closeSession();
    sessionPath_.clear();
    pointerQueue_.clear();
    setStatus(state, text);
}

void PortalSession::closeSession() {
    if (sessionPath_.isEmpty())
        return;
    bus_.disconnect({}, sessionPath_, QLatin1String(kSessionInterface), QStringLiteral("Closed"),
                    &closings_, SLOT(guarded(QDBusMessage)));
    bus_.call(QDBusMessage::createMethodCall(QLatin1String(kPortalService), sessionPath_,
                                             QLatin1String(kSessionInterface),
                                             QStringLiteral("Close")),
              QDBus::NoBlock);
    sessionPath_.clear();
}

void PortalSession::queuePointer(Pointer kind, const char* method, QVariantList args) {
    if (step_ != Step::Running)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kPortalService), QLatin1String(kPortalPath),
        QLatin1String(kRemoteDesktopInterface), QLatin1String(method));
    args.prepend(QVariantMap());
    args.prepend(QVariant::fromValue(QDBusObjectPath(sessionPath_)));
    call.setArguments(args);
    pointerQueue_.push_back({kind, call});
    sendNextPointerEvent();
}

void PortalSession::movePointer(uint32_t node, double x, double y) {
    queuePointer(Pointer::Absolute, "NotifyPointerMotionAbsolute", {node, x, y});
}

void PortalSession::movePointerBy(double dx, double dy) {
    queuePointer(Pointer::Relative, "NotifyPointerMotion", {dx, dy});
}

void PortalSession::pressButton(int32_t button, bool down) {
    queuePointer(down ? Pointer::Press : Pointer::Release, "NotifyPointerButton",
                 {button, static_cast<uint32_t>(down ? 1 : 0)});
}

void PortalSession::sendNextPointerEvent() {
    if (pointerBusy_ || pointerQueue_.empty())
        return;
    pointerBusy_ = true;
    sent_ = pointerQueue_.front().kind;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(pointerQueue_.front().call), this);
    pointerQueue_.pop_front();
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            guarded(this, &PortalSession::pointerEventAnswered));
}

// The rest of a move whose motion was refused: its relative part and its
// presses, up to the next absolute motion.
void PortalSession::dropMove() {
    auto it = pointerQueue_.begin();
    while (it != pointerQueue_.end() && it->kind != Pointer::Absolute)
        it = it->kind == Pointer::Release ? std::next(it) : pointerQueue_.erase(it);
}

void PortalSession::pointerEventAnswered(QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    pointerBusy_ = false;
    const bool motion = sent_ == Pointer::Absolute || sent_ == Pointer::Relative;
    if (watcher->isError() && motion) {
        dropMove();
        if (onRefused_ && !quitting_)
            onRefused_(watcher->error().message().toStdString());
    }
    sendNextPointerEvent();
}

} // namespace huetap
