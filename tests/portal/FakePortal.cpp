/*
 * Plays the desktop's side of the portal on the session bus, so that a test can steer and inspect
 * what the program under test does. Each call comes in through handleMessage, which records it and
 * then, by its name and the settings the test made, stays silent, fails, holds the answer or
 * replies. Calls that open a request get the request's path first and a Response signal on that
 * path afterwards. The same object can also answer as kglobalaccel and KWin once asked to. Session
 * paths and the pointer's place are kept between calls, so sessions must be created before signals
 * about them are sent.
 */
#include "FakePortal.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>

#include <sys/socket.h>
#include <unistd.h>

namespace huetap::test {

namespace {

// A connection of its own name, apart from Qt's shared session bus connection, so the destructor
// can drop it without touching the latter.
constexpr const char* kConnection = "fake-portal";

struct StreamEntry {
    uint32_t node;
    QVariantMap props;
};

// Qt works out the D-Bus signature from what this operator writes, here (ua{sv}), so the order and
// types of the fields are the wire format.
QDBusArgument& operator<<(QDBusArgument& arg, const StreamEntry& s) {
    arg.beginStructure();
    arg << s.node << s.props;
    arg.endStructure();
    return arg;
}

// Registering the type needs both operators, and this one must read the fields in the order they
// are written.
const QDBusArgument& operator>>(const QDBusArgument& arg, StreamEntry& s) {
    arg.beginStructure();
    arg >> s.node >> s.props;
    arg.endStructure();
    return arg;
}

// One entry of a(sa{sv}): a global shortcut's id and properties.
struct ShortcutEntry {
    QString id;
    QVariantMap props;
};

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

// One entry of kglobalaccel's a(ssssssaiai): the shortcut's name, five
// texts, its active and its default keys.
struct AccelInfo {
    QString name;
    QList<int> keys;
};

// The texts are the same for every shortcut, and the keys go out twice, as the active and as the
// default ones.
QDBusArgument& operator<<(QDBusArgument& arg, const AccelInfo& a) {
    arg.beginStructure();
    arg << a.name;
    for (const char* text : {"text", "huetap", "huetap", "default", "Default Context"})
        arg << QString::fromLatin1(text);
    arg << a.keys << a.keys;
    arg.endStructure();
    return arg;
}

// Five texts and the default keys are read only to move past them; the structure has to be
// consumed in full.
const QDBusArgument& operator>>(const QDBusArgument& arg, AccelInfo& a) {
    QString text;
    QList<int> defaults;
    arg.beginStructure();
    arg >> a.name;
    for (int i = 0; i < 5; ++i)
        arg >> text;
    arg >> a.keys >> defaults;
    arg.endStructure();
    return arg;
}

// Travels as (ii), the form of a stream's size and position.
struct Pair {
    int32_t a, b;
};

QDBusArgument& operator<<(QDBusArgument& arg, const Pair& p) {
    arg.beginStructure();
    arg << p.a << p.b;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, Pair& p) {
    arg.beginStructure();
    arg >> p.a >> p.b;
    arg.endStructure();
    return arg;
}

// The request object's path that the caller computed from its own name.
QString requestPathOf(const QDBusMessage& m, const QVariantMap& options) {
    // A caller ":1.42" with the token "t1" gets ".../request/1_42/t1": the colon goes and the dots
    // become underscores. The caller can thus listen on the path before the reply arrives.
    QString sender = m.service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
        .arg(sender, options.value(QStringLiteral("handle_token")).toString());
}

// The session object's path from the caller's name and its token.
QString sessionPathOf(const QDBusMessage& m, const QVariantMap& options) {
    QString sender = m.service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
        .arg(sender, options.value(QStringLiteral("session_handle_token")).toString());
}

// A trigger as KDE writes what it bound: "CTRL+SHIFT+F2" as "Ctrl+Shift+F2".
QString kdeText(const QString& trigger) {
    QStringList words = trigger.split(QLatin1Char('+'));
    // Keeps the first letter and lowers the rest, except that "LOGO+F2" becomes "Meta+F2". An
    // empty trigger stays empty.
    for (QString& w : words)
        w = w == QLatin1String("LOGO") ? QStringLiteral("Meta") : w.left(1) + w.mid(1).toLower();
    return words.join(QLatin1Char('+'));
}

// CreateSession exists for remote desktop and for global shortcuts alike. The prefix keeps the two
// apart in the recorded calls and in the settings that go by member name.
QString memberOf(const QDBusMessage& m) {
    if (m.interface() == QLatin1String("org.freedesktop.portal.GlobalShortcuts"))
        return QStringLiteral("GlobalShortcuts.") + m.member();
    if (m.interface() == QLatin1String("org.kde.kglobalaccel.Component"))
        return QStringLiteral("kglobalaccel.") + m.member();
    if (m.interface() == QLatin1String("org.kde.KWin"))
        return QStringLiteral("KWin.") + m.member();
    return m.member();
}

// Portal methods take their options last. A call without arguments, or ending in a plain number,
// gives an empty map.
QVariantMap optionsOf(const QDBusMessage& m) {
    const QVariantList args = m.arguments();
    return args.isEmpty() ? QVariantMap() : qdbus_cast<QVariantMap>(args.last());
}

} // namespace

} // namespace huetap::test

// The macro specialises a template of the global namespace, so the namespace is closed before
// these lines and opened again after them.
Q_DECLARE_METATYPE(huetap::test::StreamEntry)
Q_DECLARE_METATYPE(huetap::test::Pair)
Q_DECLARE_METATYPE(huetap::test::ShortcutEntry)
Q_DECLARE_METATYPE(huetap::test::AccelInfo)

namespace huetap::test {

FakePortal::FakePortal()
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QLatin1String(kConnection))) {
    // Qt cannot marshal a custom type it has not been told of, and a list counts as a type of its
    // own, so this comes before any message is sent.
    qDBusRegisterMetaType<StreamEntry>();
    qDBusRegisterMetaType<QList<StreamEntry>>();
    qDBusRegisterMetaType<Pair>();
    qDBusRegisterMetaType<ShortcutEntry>();
    qDBusRegisterMetaType<QList<ShortcutEntry>>();
    qDBusRegisterMetaType<AccelInfo>();
    qDBusRegisterMetaType<QList<AccelInfo>>();
    // The object is registered before the name, so whoever sees the name appear finds the object
    // behind it. SubPath also brings calls on the request and session paths below it to
    // handleMessage.
    published_ = bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                            QDBusConnection::SubPath) &&
                 bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

FakePortal::~FakePortal() {
    // These are the far ends of the sockets handed out while silentPipeWire was set; they stay
    // open until here so that the client sees no end of stream.
    for (int fd : silentEnds_)
        ::close(fd);
    bus_.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                          QDBusConnection::UnregisterTree);
    bus_.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    if (kde_) {
        bus_.unregisterObject(QStringLiteral("/component"), QDBusConnection::UnregisterTree);
        bus_.unregisterService(QStringLiteral("org.kde.kglobalaccel"));
    }
    // The version doubles as the mark that actAsKwin was called.
    if (!kwinVersion_.isEmpty()) {
        bus_.unregisterObject(QStringLiteral("/KWin"));
        bus_.unregisterService(QStringLiteral("org.kde.KWin"));
    }
    // Connecting again under a name still in use would return the old connection, so it is given
    // up for the next instance.
    QDBusConnection::disconnectFromBus(QLatin1String(kConnection));
}

QString FakePortal::introspect(const QString&) const {
    return {};
}

int FakePortal::count(const QString& member) const {
    int n = 0;
    for (const Call& c : calls)
        n += c.member == member;
    return n;
}

// Gives null when the member was never called. The pointer leads into the recorded calls, so do
// not keep it while more messages are handled.
const FakePortal::Call* FakePortal::last(const QString& member) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->member == member)
            return &*it;
    return nullptr;
}

// Goes out as a broadcast signal, so it only reaches a caller already listening on the path.
// Response 0 means success.
void FakePortal::respond(const QString& requestPath, uint32_t response,
                         const QVariantMap& results) {
    QDBusMessage signal = QDBusMessage::createSignal(
        requestPath, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
    signal << response << results;
    bus_.send(signal);
}

QVariantMap FakePortal::startResults() const {
    QList<StreamEntry> entries;
    for (const Stream& s : streams) {
        // The position is told only in these two placings; in the others the program has to find
        // out by itself where a stream lies.
        QVariantMap props{{QStringLiteral("size"), QVariant::fromValue(Pair{s.width, s.height})}};
        if (placing == Placing::Gnome || placing == Placing::Kde66)
            props.insert(QStringLiteral("position"), QVariant::fromValue(Pair{s.x, s.y}));
        entries.append({s.node, props});
    }
    QVariantMap results{{QStringLiteral("devices"), devicesGranted},
                        {QStringLiteral("streams"), QVariant::fromValue(entries)}};
    if (!restoreTokenGiven.isEmpty())
        results.insert(QStringLiteral("restore_token"), restoreTokenGiven);
    return results;
}

// Ends a Start that holdStart kept open, so one must be held. The path is cleared before the
// answer, after which a Close no longer counts as made during Start; results go along only with
// response 0.
void FakePortal::answerStart(uint32_t response) {
    const QString request = heldRequest_;
    heldRequest_.clear();
    respond(request, response, response == 0 ? startResults() : QVariantMap());
}

void FakePortal::answerNotify() {
    // Sends one reply per call, the oldest first, and does nothing when none is held.
    if (heldNotify_.empty())
        return;
    bus_.send(heldNotify_.front());
    heldNotify_.erase(heldNotify_.begin());
}

void FakePortal::sendLateErrors() {
    for (const QDBusMessage& error : lateErrors_)
        bus_.send(error);
    lateErrors_.clear();
}

// The component prefix and the last part of the shortcuts session's path together make the one
// component path that accelInfos answers for.
void FakePortal::actAsKde(std::map<QString, QList<int>> activeKeys,
                          const QString& componentPrefix) {
    activeKeys_ = std::move(activeKeys);
    componentPrefix_ = componentPrefix;
    kde_ =
        bus_.registerVirtualObject(QStringLiteral("/component"), this, QDBusConnection::SubPath) &&
        bus_.registerService(QStringLiteral("org.kde.kglobalaccel"));
}

void FakePortal::actAsKwin(const QString& version) {
    kwinVersion_ = version;
    bus_.registerVirtualObject(QStringLiteral("/KWin"), this);
    bus_.registerService(QStringLiteral("org.kde.KWin"));
}

// As xdg-desktop-portal 1.16, then mutter or KWin.
QDBusMessage FakePortal::pointerEvent(const QString& member, const QDBusMessage& m) {
    const QVariantList args = m.arguments();
    if (member == QLatin1String("NotifyPointerButton")) {
        // Only a press is noted, with the pointer's place at that moment; a release gets its reply
        // and leaves no trace.
        if (args.value(3).toUInt() == 1)
            pressed.push_back({pointerX, pointerY});
        return m.createReply();
    }
    if (member == QLatin1String("NotifyPointerMotion")) {
        pointerX += args.value(2).toDouble();
        pointerY += args.value(3).toDouble();
        return m.createReply();
    }
    // Whatever is neither a button nor a relative motion is read as an absolute one: node, x, y.
    const uint32_t node = args.value(2).toUInt();
    const double x = args.value(3).toDouble(), y = args.value(4).toDouble();
    const Stream* named = nullptr;
    bool inside = false;
    for (const Stream& s : streams) {
        // Any stream large enough admits the point, not only the named one. With streams 1920 and
        // 2560 wide, x = 2000 on the first passes if y fits the second.
        inside |= x >= 0 && x < s.width && y >= 0 && y < s.height;
        if (s.node == node)
            named = &s;
    }
    if (!inside || !named || streams.empty()) {
        ++refusedMotions;
        return m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                  QStringLiteral("Invalid position"));
    }
    // Kde5275 places the point by the last stream whatever node was named, so with several streams
    // the pointer may land on another screen than the one meant.
    const Stream& from = placing == Placing::Kde5275 ? streams.back() : *named;
    // With a stream at 1920 and scale 1.5, x = 300 lands at 1920 + 200 = 2120 under Gnome, and at
    // 2220 where nothing is divided.
    const double divisor = placing == Placing::Gnome ? from.scale : 1;
    pointerX = from.x + x / divisor;
    pointerY = from.y + y / divisor;
    return m.createReply();
}

QDBusMessage FakePortal::accelInfos(const QDBusMessage& m) const {
    // With the prefix "p_" and a session path ending in "/t1", only "/component/p_t1" exists. The
    // shortcuts session must therefore have been created first.
    if (m.path() !=
        QLatin1String("/component/") + componentPrefix_ + shortcutsSession_.section('/', -1))
        return m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                                  QStringLiteral("no such component"));
    QList<AccelInfo> infos;
    for (const auto& [id, keys] : activeKeys_)
        infos.append({id, keys});
    return m.createReply(QVariant::fromValue(infos));
}

void FakePortal::press(const QString& id) {
    // One press is both signals, in this order, for the shortcuts session created last.
    for (const char* name : {"Activated", "Deactivated"}) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QLatin1String(name));
        signal << QVariant::fromValue(QDBusObjectPath(shortcutsSession_)) << id << qulonglong(1)
               << QVariantMap();
        bus_.send(signal);
    }
}

void FakePortal::changeShortcuts(const std::map<QString, QString>& keys) {
    QList<ShortcutEntry> entries;
    for (const auto& [id, key] : keys)
        entries.append({id, {{QStringLiteral("trigger_description"), key}}});
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                   QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                                   QStringLiteral("ShortcutsChanged"));
    signal << QVariant::fromValue(QDBusObjectPath(shortcutsSession_))
           << QVariant::fromValue(entries);
    bus_.send(signal);
}

// Each shortcut asked, with the keys the desktop gives it.
QVariant FakePortal::givenShortcuts(const QVariant& shortcuts) {
    // Holds the shortcuts of the latest request only, not a sum over several.
    asked.clear();
    QList<ShortcutEntry> given;
    for (const ShortcutEntry& e : qdbus_cast<QList<ShortcutEntry>>(shortcuts)) {
        const QString preferred = e.props.value(QStringLiteral("preferred_trigger")).toString();
        const QString description = e.props.value(QStringLiteral("description")).toString();
        asked.push_back({e.id, description, preferred});
        // An entry in triggers wins even when its text is empty, which lets a test give a shortcut
        // no key; otherwise the preferred trigger is granted as KDE would write it.
        const QString key = triggers.count(e.id) ? triggers.at(e.id) : kdeText(preferred);
        given.append({e.id,
                      {{QStringLiteral("description"), description},
                       {QStringLiteral("trigger_description"), key}}});
    }
    return QVariant::fromValue(given);
}

void FakePortal::answerShortcuts(const QString& member, const QDBusMessage& m,
                                 const QString& request) {
    const uint32_t response = responses.count(member) ? responses.at(member) : 0u;
    QVariantMap results;
    if (member == QLatin1String("GlobalShortcuts.CreateSession")) {
        // Remembered whatever the response, since press, changeShortcuts and accelInfos all build
        // on this path.
        shortcutsSession_ = sessionPathOf(m, optionsOf(m));
        results.insert(QStringLiteral("session_handle"), shortcutsSession_);
        if (bindsAtCreation && response == 0)
            results.insert(QStringLiteral("shortcuts"),
                           givenShortcuts(optionsOf(m).value(QStringLiteral("shortcuts"))));
    }
    // The shortcuts are the second argument here, not an option as at creation.
    // bindFailsWithShortcuts makes a refusal carry them all the same.
    if (member == QLatin1String("GlobalShortcuts.BindShortcuts") &&
        (response == 0 || bindFailsWithShortcuts))
        results.insert(QStringLiteral("shortcuts"), givenShortcuts(m.arguments().value(1)));
    respond(request, response, results);
}

// Concerns the session of the plain CreateSession, not the one for shortcuts.
void FakePortal::closeFromOutside() {
    bus_.send(QDBusMessage::createSignal(
        sessionPath_, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Closed")));
}

bool FakePortal::handleMessage(const QDBusMessage& m, const QDBusConnection& connection) {
    const QString member = memberOf(m);
    const QVariantMap options = optionsOf(m);
    // Recorded before anything is decided, so calls left unanswered or refused are counted too.
    calls.push_back({m.path(), member, options, m.arguments()});
    // Returning true tells Qt the message is dealt with; false would make it send an error. The
    // caller is thus left waiting for a reply.
    if (silent.contains(member))
        return true;
    if (member == QLatin1String("KWin.supportInformation")) {
        connection.send(
            m.createReply(QStringLiteral("KWin Support Information:\n\nKWin version: ") +
                          kwinVersion_ + QStringLiteral("\n")));
        return true;
    }
    if (member == QLatin1String("kglobalaccel.allShortcutInfos")) {
        connection.send(accelInfos(m));
        return true;
    }
    // A late failure is only stored, and the caller waits until sendLateErrors.
    if (failing.contains(member) || failingLate.contains(member)) {
        const QDBusMessage error =
            m.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.Failed"),
                               QStringLiteral("refused by the test"));
        if (failingLate.contains(member))
            lateErrors_.push_back(error);
        else
            connection.send(error);
        return true;
    }
    if (m.interface() == QLatin1String("org.freedesktop.host.portal.Registry")) {
        connection.send(m.createReply());
        return true;
    }
    if (member == QLatin1String("Close")) {
        // Sessions and requests are both closed by this member name; the path in closed tells
        // which it was.
        ++closes;
        closed << m.path();
        closesWhileStartHeld += !heldRequest_.isEmpty();
        connection.send(m.createReply());
        return true;
    }
    if (member == QLatin1String("OpenPipeWireRemote")) {
        int fds[2];
        // The socket's far end stays open and says nothing, so a client waits; the pipe's is
        // closed below, so a client meets the end of the stream at once.
        if ((silentPipeWire ? ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds)
                            : ::pipe(fds)) != 0)
            return false;
        // QDBusUnixFileDescriptor holds a duplicate, so our own descriptor can be closed right
        // after.
        connection.send(m.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(fds[0]))));
        ::close(fds[0]);
        if (silentPipeWire)
            silentEnds_.push_back(fds[1]);
        else
            ::close(fds[1]);
        return true;
    }
    if (member.startsWith(QLatin1String("Notify"))) {
        // The motion or press takes effect now even when holdNotify delays the reply, so the
        // pointer's place can run ahead of what the caller has been told.
        const QDBusMessage reply = pointerEvent(member, m);
        if (holdNotify)
            heldNotify_.push_back(reply);
        else
            connection.send(reply);
        return true;
    }
    const QString request = requestPathOf(m, options);
    // The reply with the path goes out before the Response signal on the same connection, which
    // keeps their order for the caller.
    connection.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    if (member.startsWith(QLatin1String("GlobalShortcuts."))) {
        answerShortcuts(member, m, request);
        return true;
    }
    const uint32_t response = responses.count(member) ? responses.at(member) : 0u;
    QVariantMap results;
    if (member == QLatin1String("CreateSession")) {
        sessionPath_ = sessionPathOf(m, options);
        results.insert(QStringLiteral("session_handle"), sessionPath_);
    }
    if (member == QLatin1String("Start")) {
        // Only the path is kept; the response code comes later from answerStart, and one set for
        // Start in responses is not used.
        if (holdStart) {
            heldRequest_ = request;
            return true;
        }
        if (response == 0)
            results = startResults();
    }
    respond(request, response, results);
    return true;
}

} // namespace huetap::test
