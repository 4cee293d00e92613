#include "PortalSession.h"

#include "PortalLog.h"
#include "common/Guarded.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace huetap {

namespace {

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

} // namespace

PortalSession::PortalSession(QDBusConnection bus, PortalFeatures features, int answerMs)
    : features_(features),
      request_(std::move(bus), QStringLiteral("huetap"), answerMs,
               {.answered = [this](uint32_t r, const QVariantMap& m) { requestAnswered(r, m); },
                .callFailed = [this](const QString& error) { callFailed(error); },
                .timedOut = [this] { answerTimedOut(); },
                .closed = [this] { sessionClosed(); }}) {}

PortalSession::~PortalSession() {
    quitting_ = true;
    // A session whose Start waits for the dialog is left to the portal: it
    // ends it when this connection goes.
    if (step_ != Step::Start)
        request_.closeSession();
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
        {{QStringLiteral("session_handle_token"), request_.nextToken()}});
}

void PortalSession::ask(Step step, const char* interface, const char* method, QVariantList args,
                        QVariantMap options) {
    step_ = step;
    // The dialog waits for the user: only the steps without one are bounded.
    request_.ask(interface, method, std::move(args), std::move(options), step != Step::Start);
}

// The method's own reply only carries the request path; an error ends here
// (one of a call given up already never comes here: a newer round goes on).
void PortalSession::callFailed(const QString& error) {
    failed(DesktopState::Unavailable,
           "The desktop portal could not share the screen: " + error.toStdString() + "." + kAgain);
}

void PortalSession::answerTimedOut() {
    if (step_ == Step::Idle || step_ == Step::Start || step_ == Step::Answered ||
        step_ == Step::Running)
        return;
    failed(DesktopState::Unavailable,
           "The desktop portal did not answer (is xdg-desktop-portal running?)." +
               std::string(kAgain));
}

void PortalSession::requestAnswered(uint32_t response, const QVariantMap& results) {
    if (step_ == Step::Idle || step_ == Step::Running)
        return; // a late answer to a request given up already
    const Step answered = step_;
    step_ = Step::Answered;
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
        request_.takeSession(results.value(QStringLiteral("session_handle")));
        selectDevices();
        return;
    case Step::SelectDevices:
        selectSources();
        return;
    case Step::SelectSources:
        ask(Step::Start, kRemoteDesktopInterface, "Start", {request_.sessionArgument(), QString()},
            {});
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
    ask(Step::SelectDevices, kRemoteDesktopInterface, "SelectDevices", {request_.sessionArgument()},
        options);
}

// Every monitor, with the pointer as metadata where offered (the pick-up
// follows it, and a click can put it back).
void PortalSession::selectSources() {
    QVariantMap options{{QStringLiteral("types"), kMonitorSource},
                        {QStringLiteral("multiple"), true}};
    if (features_.pointerAsMetadata())
        options.insert(QStringLiteral("cursor_mode"), kCursorMetadata);
    ask(Step::SelectSources, kScreenCastInterface, "SelectSources", {request_.sessionArgument()},
        options);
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
    // The remote of a session that ended before it came is dropped.
    request_.call(kScreenCastInterface, "OpenPipeWireRemote",
                  {request_.sessionArgument(), QVariantMap()},
                  [this](QDBusPendingCallWatcher& w) { pipeWireOpened(w); });
}

void PortalSession::pipeWireOpened(QDBusPendingCallWatcher& watcher) {
    QDBusPendingReply<QDBusUnixFileDescriptor> reply = watcher;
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

void PortalSession::sessionClosed() {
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
    request_.forget(); // whatever it answers now is too late
    const bool startPending = step_ == Step::Start;
    step_ = Step::Idle;
    if (startPending)
        request_.dropSession();
    else
        request_.closeSession();
    pointerQueue_.clear();
    setStatus(state, text);
}

void PortalSession::queuePointer(Pointer kind, const char* method, QVariantList args) {
    if (step_ != Step::Running)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kPortalService), QLatin1String(kPortalPath),
        QLatin1String(kRemoteDesktopInterface), QLatin1String(method));
    args.prepend(QVariantMap());
    args.prepend(request_.sessionArgument());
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
    auto* watcher =
        new QDBusPendingCallWatcher(request_.bus().asyncCall(pointerQueue_.front().call), this);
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
    if (watcher->isError())
        qCDebug(lcPortal) << "pointer call refused:" << watcher->error().name()
                          << watcher->error().message();
    if (watcher->isError() && motion) {
        dropMove();
        if (onRefused_ && !quitting_)
            onRefused_(watcher->error().message().toStdString());
    }
    sendNextPointerEvent();
}

} // namespace huetap
