// The global shortcuts conversation: CreateSession under the fixed token
// (with the shortcuts, which KDE 5.27 binds there), BindShortcuts where the
// desktop did not, then the desktop's presses and changes of the keys.
#include "PortalShortcuts.h"

#include "common/Guarded.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QStringList>

#include <algorithm>

namespace huetap {

namespace {

// One entry of a(sa{sv}): a shortcut's id and its properties.
struct ShortcutEntry {
    QString id;
    QVariantMap props;
};

} // namespace

} // namespace huetap

Q_DECLARE_METATYPE(huetap::ShortcutEntry)

namespace huetap {

namespace {

constexpr const char* kAccelService = "org.kde.kglobalaccel";
constexpr const char* kAccelComponent = "org.kde.kglobalaccel.Component";

QDBusArgument& operator<<(QDBusArgument& arg, const ShortcutEntry& e) {
    arg.beginStructure();
    arg << e.id << e.props;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, ShortcutEntry& e) {
    arg.beginStructure();
    arg >> e.id >> e.props;
    arg.endStructure();
    return arg;
}

// The shortcuts as the portal takes them: a(sa{sv}).
QVariant entriesOf(const std::vector<PortalShortcuts::Shortcut>& shortcuts) {
    QList<ShortcutEntry> entries;
    for (const PortalShortcuts::Shortcut& s : shortcuts)
        entries.append({s.id,
                        {{QStringLiteral("description"), s.description},
                         {QStringLiteral("preferred_trigger"), portalTrigger(s.modifiers, s.vk)}}});
    return QVariant::fromValue(entries);
}

} // namespace

PortalShortcuts::PortalShortcuts(QDBusConnection bus, std::string settingsHint, int answerMs)
    : settingsHint_(std::move(settingsHint)),
      request_(std::move(bus), QStringLiteral("huetapkeys"), answerMs,
               {.answered = [this](uint32_t r, const QVariantMap& m) { requestAnswered(r, m); },
                .callFailed = [this](const QString&) { failed(); },
                .timedOut = [this] { answerTimedOut(); },
                .closed = {}}) {
    qDBusRegisterMetaType<ShortcutEntry>();
    qDBusRegisterMetaType<QList<ShortcutEntry>>();
    presses_.handler = [this](const QDBusMessage& m) { activated(m); };
    changes_.handler = [this](const QDBusMessage& m) { shortcutsChanged(m); };
    for (auto [name, relay] : {std::pair{"Activated", &presses_}, {"ShortcutsChanged", &changes_}})
        request_.bus().connect({}, QLatin1String(kPortalPath),
                               QLatin1String(kGlobalShortcutsInterface), QLatin1String(name), relay,
                               SLOT(guarded(QDBusMessage)));
}

PortalShortcuts::~PortalShortcuts() {
    onStatus_ = nullptr;
    request_.closeSession();
}

void PortalShortcuts::bind(std::vector<Shortcut> shortcuts) {
    wanted_ = std::move(shortcuts);
    updateStatus();
    if (wanted_.empty())
        return;
    switch (step_) {
    case Step::Idle:
        ask(Step::CreateSession, "CreateSession", {},
            {{QStringLiteral("session_handle_token"), QLatin1String(kShortcutsSessionToken)},
             {QStringLiteral("shortcuts"), entriesOf(wanted_)}});
        return;
    case Step::CreateSession:
    case Step::Bind:
        bindWaits_ = true;
        return;
    case Step::Bound:
        if (!boundAtCreation_)
            sendBind();
        return;
    }
}

// The method's own reply only carries the request path; an error ends here
// (failed()).
void PortalShortcuts::ask(Step step, const char* method, QVariantList args, QVariantMap options) {
    step_ = step;
    request_.ask(kGlobalShortcutsInterface, method, std::move(args), std::move(options),
                 step == Step::CreateSession);
}

void PortalShortcuts::answerTimedOut() {
    if (step_ == Step::CreateSession)
        failed();
}

void PortalShortcuts::requestAnswered(uint32_t response, const QVariantMap& results) {
    if (step_ != Step::CreateSession && step_ != Step::Bind)
        return; // a late answer to a request given up already
    // GNOME 48 answers a BindShortcuts that bound with "failed" and the
    // shortcuts in its results: the shortcuts are what counts.
    const bool boundAnyway =
        step_ == Step::Bind && response == 2 && results.contains(QStringLiteral("shortcuts"));
    if (response != 0 && !boundAnyway) {
        failed();
        return;
    }
    if (step_ == Step::CreateSession) {
        sessionMade(results);
        return;
    }
    step_ = Step::Bound;
    given_ = true;
    takeTriggers(results.value(QStringLiteral("shortcuts")));
    if (bindWaits_)
        sendBind();
}

void PortalShortcuts::sessionMade(const QVariantMap& results) {
    if (!request_.takeSession(results.value(QStringLiteral("session_handle")))) {
        failed();
        return;
    }
    // KDE 5.27 binds the shortcuts given to CreateSession and answers with
    // them; its BindShortcuts would open System Settings at every start. So
    // such a session is not asked again: the line says which keys work.
    boundAtCreation_ = results.contains(QStringLiteral("shortcuts"));
    if (!boundAtCreation_) {
        sendBind();
        return;
    }
    step_ = Step::Bound;
    bindWaits_ = false;
    given_ = true;
    takeTriggers(results.value(QStringLiteral("shortcuts")));
}

void PortalShortcuts::sendBind() {
    bindWaits_ = false;
    ask(Step::Bind, "BindShortcuts", {request_.sessionArgument(), entriesOf(wanted_), QString()},
        {});
}

// A press; the release (Deactivated) means nothing here, as on X11.
void PortalShortcuts::activated(const QDBusMessage& signal) {
    const QVariantList args = signal.arguments();
    if (request_.sessionPath().isEmpty() || args.size() < 2 ||
        portalPathOf(args.at(0)) != request_.sessionPath())
        return;
    const QString id = args.at(1).toString();
    for (const Shortcut& s : wanted_)
        if (s.id == id && onPress_) {
            onPress_(s.hotKeyId, s.modifiers, s.vk);
            return;
        }
}

void PortalShortcuts::shortcutsChanged(const QDBusMessage& signal) {
    const QVariantList args = signal.arguments();
    if (request_.sessionPath().isEmpty() || args.size() < 2 ||
        portalPathOf(args.at(0)) != request_.sessionPath())
        return;
    takeTriggers(args.at(1));
}

// The desktop's words for the keys of each shortcut it lists; a shortcut it
// leaves out has none.
void PortalShortcuts::takeTriggers(const QVariant& shortcuts) {
    triggers_.clear();
    if (shortcuts.metaType() == QMetaType::fromType<QDBusArgument>())
        for (const ShortcutEntry& e : qdbus_cast<QList<ShortcutEntry>>(shortcuts))
            triggers_[e.id] = e.props.value(QStringLiteral("trigger_description")).toString();
    askActiveKeys();
}

// kglobalaccel lists the component named after the session token (KDE 5),
// or the token with "token_" before it (KDE 6): both are asked, the one
// that does not exist answers an error. It is never started for the
// question (elsewhere than on KDE the portal's words stand). The status
// waits for the answers, so that the line does not show the portal's words
// for a moment.
void PortalShortcuts::askActiveKeys() {
    for (const char* prefix : {"", "token_"}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QLatin1String(kAccelService),
            QStringLiteral("/component/") + QLatin1String(prefix) +
                QLatin1String(kShortcutsSessionToken),
            QLatin1String(kAccelComponent), QStringLiteral("allShortcutInfos"));
        call.setAutoStartService(false);
        ++accelQuestions_;
        auto* watcher =
            new QDBusPendingCallWatcher(request_.bus().asyncCall(call, request_.answerMs()), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                guarded(this, &PortalShortcuts::activeKeysAnswered));
    }
}

// Each entry: a(ssssssaiai), the shortcut's name first, its active keys
// (0 for none) next to last.
void PortalShortcuts::activeKeysAnswered(QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    --accelQuestions_;
    if (step_ != Step::Bound)
        return; // asked again, or given up: that answer tells
    const QDBusMessage reply = watcher->reply();
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
        reply.arguments().at(0).metaType() == QMetaType::fromType<QDBusArgument>())
        dropInactive(reply.arguments().at(0).value<QDBusArgument>());
    if (accelQuestions_ == 0)
        updateStatus();
}

void PortalShortcuts::dropInactive(const QDBusArgument& arg) {
    arg.beginArray();
    while (!arg.atEnd()) {
        QString name, text;
        QList<int> keys, defaults;
        arg.beginStructure();
        arg >> name;
        for (int i = 0; i < 5; ++i)
            arg >> text;
        arg >> keys >> defaults;
        arg.endStructure();
        if (std::all_of(keys.begin(), keys.end(), [](int k) { return k == 0; }))
            triggers_[name].clear();
    }
    arg.endArray();
}

// Back to no keys: the user binds them by hand, as where the portal offers
// none. The next list asks again.
void PortalShortcuts::failed() {
    request_.forget();
    request_.closeSession();
    step_ = Step::Idle;
    bindWaits_ = false;
    boundAtCreation_ = false;
    given_ = false;
    triggers_.clear();
    updateStatus();
}

// Silent where the keys are those asked; else each shortcut's keys (or
// "none") in the order asked, and for the tooltip what they do and where to
// change them.
void PortalShortcuts::updateStatus() {
    HotKeysStatus next{given_, {}, {}};
    if (given_) {
        QStringList keys, each;
        bool differ = false;
        for (const Shortcut& s : wanted_) {
            const auto it = triggers_.find(s.id);
            const QString given = it == triggers_.end() ? QString() : it->second;
            differ |= given.isEmpty() ||
                      !sameKeys(given, QString::fromStdString(keyText(s.modifiers, s.vk)));
            keys << (given.isEmpty() ? QStringLiteral("none") : given);
            each << s.description + QStringLiteral(": ") + keys.back();
        }
        if (differ) {
            next.text = "Keys: " + keys.join(QStringLiteral(" / ")).toStdString();
            next.detail = "The desktop gave these keys. " +
                          each.join(QStringLiteral("; ")).toStdString() + ". Set them in " +
                          settingsHint_ + ".";
        }
    }
    if (next.given == status_.given && next.text == status_.text && next.detail == status_.detail)
        return;
    status_ = next;
    if (onStatus_)
        onStatus_(status_);
}

} // namespace huetap
