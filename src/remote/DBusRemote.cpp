// The remote control as a D-Bus object on the session bus. Every call is
// decoded by hand (ScriptArgs) so that a malformed one gets an error that
// says what is wrong and changes nothing; the hotkeys' own rules, the
// panel's checks and the run's events come from the host.
#include "RemoteControl.h"

#include "InterfaceXml.h"
#include "Product.h"
#include "ScriptArgs.h"
#include "common/Guarded.h"
#include "platform/Desktop.h"
#include "search/BitmapData.h"
#include "search/uFunction.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QScopeGuard>
#include <QThread>

#include <exception>
#include <memory>

namespace huetap {

namespace {

// A running instance answers at once; one that hangs is not waited for long.
constexpr int kRaiseTimeoutMs = 5000;
// A text of exactly this length still counts as a token. A longer one is dropped and the window is
// raised without it.
constexpr qsizetype kMaxTokenText = 256;

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// errorName("Busy") gives the service name followed by ".Error.Busy", so a client can tell a
// refusal by its name without reading the text.
QString errorName(const char* what) {
    return remoteServiceName() + QStringLiteral(".Error.") + QString::fromLatin1(what);
}

// The content of one value of a dictionary, as far as a key could take it.
ScriptValue valueOf(const QVariant& v) {
    ScriptValue s;
    // QtDBus delivers simple types and byte arrays as plain variants, but structures as a
    // QDBusArgument that still has to be read. A structure or array of another signature stays
    // unread: its signature is kept, its numbers and bytes stay empty.
    if (v.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument a = v.value<QDBusArgument>();
        s.signature = a.currentSignature();
        if (s.signature == QLatin1String("(ii)") || s.signature == QLatin1String("(iiii)")) {
            a.beginStructure();
            while (!a.atEnd()) {
                int32_t n = 0;
                a >> n;
                s.numbers.push_back(n);
            }
            a.endStructure();
        } else if (s.signature == QLatin1String("ay")) {
            a >> s.bytes;
        }
        return s;
    }
    switch (v.userType()) {
    case QMetaType::Int:
        s.signature = QStringLiteral("i");
        s.numbers = {v.toInt()};
        break;
    case QMetaType::Bool:
        s.signature = QStringLiteral("b");
        // Booleans share the numbers field with integers, as 1 or 0; the signature tells them
        // apart, and variantOf turns them back.
        s.numbers = {v.toBool() ? 1 : 0};
        break;
    case QMetaType::QString:
        s.signature = QStringLiteral("s");
        s.text = v.toString();
        break;
    case QMetaType::QByteArray:
        s.signature = QStringLiteral("ay");
        s.bytes = v.toByteArray();
        break;
    default: {
        // Types with no case above, such as a double, pass on their signature alone and no
        // content; "?" stands in where Qt knows no signature.
        const char* sig = QDBusMetaType::typeToSignature(v.metaType());
        s.signature = sig ? QString::fromLatin1(sig) : QStringLiteral("?");
    }
    }
    return s;
}

// The call's one a{sv} argument; false with the reason when it is none.
bool dictOf(const QDBusMessage& msg, ScriptDict& out, QString& error) {
    // This test comes first because the lines below rely on it: with this signature there is
    // exactly one argument, and it is a QDBusArgument holding a map.
    if (msg.signature() != QLatin1String("a{sv}")) {
        error = QStringLiteral("%1 takes a{sv}, not \"%2\"").arg(msg.member(), msg.signature());
        return false;
    }
    const QDBusArgument a = msg.arguments().at(0).value<QDBusArgument>();
    a.beginMap();
    // Left early too: the reader of the entries is freed only by endMap().
    const auto ended = qScopeGuard([&a] { a.endMap(); });
    while (!a.atEnd()) {
        // Tested before an entry is read, so a message with exactly kMaxScriptKeys entries passes
        // and the next one ends the reading. The list cannot grow past the limit, however long the
        // message is.
        if (out.size() >= static_cast<std::size_t>(kMaxScriptKeys)) {
            error = QStringLiteral("more than %1 keys").arg(kMaxScriptKeys);
            return false;
        }
        QString key;
        QDBusVariant value;
        a.beginMapEntry();
        a >> key >> value;
        a.endMapEntry();
        if (key.size() > kMaxScriptText) {
            error = QStringLiteral("a key of %1 characters; at most %2")
                        .arg(key.size())
                        .arg(kMaxScriptText);
            return false;
        }
        // Entries keep the order of the message, and a key sent twice is listed twice; nothing is
        // merged here.
        out.push_back({key, valueOf(value.variant())});
    }
    return true;
}

// The way back from valueOf for "s", "b" and "i". Any other signature is written as a structure of
// 32-bit integers, so the numbers 10 and 20 become (ii). A "b" or "i" must hold at least one
// number, as the first is read unchecked.
QVariant variantOf(const ScriptValue& v) {
    if (v.signature == QLatin1String("s"))
        return v.text;
    if (v.signature == QLatin1String("b"))
        return v.numbers[0] != 0;
    // The cast decides the type on the wire: a 64-bit value would go out as "x" instead of "i".
    if (v.signature == QLatin1String("i"))
        return static_cast<int32_t>(v.numbers[0]);
    QDBusArgument a;
    a.beginStructure();
    for (const int64_t n : v.numbers)
        a << static_cast<int32_t>(n);
    a.endStructure();
    return QVariant::fromValue(a);
}

QVariantMap mapOf(const ScriptDict& dict) {
    QVariantMap map;
    for (const ScriptEntry& e : dict)
        map.insert(e.key, variantOf(e.value));
    return map;
}

// The <interface> element of the installed file.
QString interfaceElement() {
    const QString xml = QString::fromUtf8(kInterfaceXml);
    const auto from = xml.indexOf(QStringLiteral("<interface"));
    const QString end = QStringLiteral("</interface>");
    const auto to = xml.lastIndexOf(end) + end.size();
    return xml.mid(from, to - from) + QLatin1Char('\n');
}

// Why the screen cannot be read now (the portal still asks for consent, the
// sharing ended ...); empty when it can.
QString screenProblem() {
    // More than a query: in the ready state it also refreshes the screen size. find() therefore
    // calls it before it takes the whole screen as the default scope.
    const DesktopStatus status = desktop().status();
    if (status.state == DesktopState::Ready) {
        // A desktop granted after start knows its size only now.
        ReadScreenSize();
        return {};
    }
    return status.text.empty() ? QStringLiteral("The desktop does not share the screen now")
                               : QString::fromStdString(status.text);
}

// These words go out in the RunEnded signal, so clients depend on their spelling. An end without a
// case of its own is reported as "stopped".
const char* reasonOf(RunEnd why) {
    switch (why) {
    case RunEnd::Limit:
        return "limit";
    case RunEnd::Desktop:
        return "desktop";
    case RunEnd::Exit:
        return "exit";
    default:
        return "stopped";
    }
}

// Stands between the bus and the host. Calls come in through handleMessage and are answered on
// this object's thread; the host's run events go out as signals. running_ and clicks_ mirror those
// events, so property reads are answered without asking the host.
class DBusRemote : public QDBusVirtualObject {
public:
    explicit DBusRemote(IScriptHost& host) : host_(host) {
        // A run may already be going when the object is made. Its clicks are not known here:
        // clicks_ stays 0 until the next click event brings the count.
        running_ = host.running();
        host.setRunEvents({guarded(this, &DBusRemote::runStarted),
                           guarded(this, &DBusRemote::runClicked),
                           guarded(this, &DBusRemote::runEnded)});
    }
    ~DBusRemote() override {
        // The events are taken back first, on both paths, because the host outlives this object
        // and would otherwise keep callbacks into it.
        host_.setRunEvents({});
        if (!published_)
            return; // what a refused one would release belongs to another
        host_.setBusName({});
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(remoteObjectPath());
        bus.unregisterService(remoteServiceName());
    }
    // Called once the object and the name are both registered. Until then the destructor leaves
    // the bus and the host's bus name alone.
    void setPublished() { published_ = true; }

    QString introspect(const QString&) const override { return interfaceElement(); }

    bool handleMessage(const QDBusMessage& msg, const QDBusConnection& connection) override {
        const QString& iface = msg.interface();
        // D-Bus lets a caller leave out the interface, so an empty one is accepted and the member
        // name alone decides.
        if (iface != kProperties && !iface.isEmpty() && iface != remoteServiceName())
            return false; // Introspectable and Peer: QtDBus answers them
        if (QThread::currentThread() != thread()) {
            // The windows live on the GUI thread: the call is served there.
            msg.setDelayedReply(true);
            // Message and connection are captured by copy, since the references end when this
            // function returns. The delayed reply keeps QtDBus from answering in the meantime.
            // With this object as context, a call still queued when it is destroyed is dropped.
            QMetaObject::invokeMethod(
                this, [this, msg, connection] { runGuarded([&] { answer(msg, connection); }); },
                Qt::QueuedConnection);
            return true;
        }
        answer(msg, connection);
        return true;
    }

private:
    void answer(const QDBusMessage& msg, const QDBusConnection& connection) {
        QDBusMessage reply;
        try {
            // An exception becomes an error reply, so the caller gets an answer instead of waiting
            // for its timeout. A call without an interface goes to call(), so properties are
            // reached only with theirs named.
            reply = msg.interface() == kProperties ? properties(msg) : call(msg);
        } catch (const std::exception& e) {
            reply = msg.createErrorReply(QDBusError::Failed, QString::fromUtf8(e.what()));
        }
        // A caller may ask for no reply; the call has been carried out all the same.
        if (msg.isReplyRequired())
            connection.send(reply);
    }

    // FindColor, FindImage, SetSettings and Run check their own argument. Raise exists in two
    // forms, with a token and without. Whatever is left must have no arguments and a name isPlain
    // knows, so Start with a string is an unknown method.
    QDBusMessage call(const QDBusMessage& msg) {
        const QString& m = msg.member();
        if (m == QLatin1String("FindColor") || m == QLatin1String("FindImage"))
            return find(msg, m == QLatin1String("FindImage"));
        if (m == QLatin1String("SetSettings"))
            return setSettings(msg);
        if (m == QLatin1String("Run"))
            return run(msg);
        if (m == QLatin1String("Raise") && msg.signature() == QLatin1String("s")) {
            host_.raise(activationToken(msg.arguments().value(0).toString()));
            return msg.createReply();
        }
        if (!msg.signature().isEmpty() || !isPlain(m))
            return msg.createErrorReply(
                QDBusError::UnknownMethod,
                QStringLiteral("No method %1(%2) on %3")
                    .arg(m.left(kMaxScriptText), msg.signature(), remoteServiceName()));
        if (m == QLatin1String("GetSettings"))
            return msg.createReply(QVariant::fromValue(mapOf(EncodeSettings(host_.settings()))));
        // Both go the way of the hotkeys and always get an empty reply; whether a run began or
        // ended shows in the signals and the Running property.
        if (m == QLatin1String("Start"))
            host_.hotKeyStart();
        else if (m == QLatin1String("Stop"))
            host_.hotKeyStop();
        else
            host_.raise({});
        return msg.createReply();
    }

    // A token as the compositor writes them (printable ASCII, short); any
    // other text raises the window without one.
    static QString activationToken(const QString& text) {
        // Allowed are the characters 0x21 to 0x7E, so a space or a line break anywhere discards
        // the whole text, not just that character.
        if (text.size() > kMaxTokenText)
            return {};
        for (const QChar c : text)
            if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
                return {};
        return text;
    }

    static bool isPlain(const QString& m) {
        for (const char* name : {"GetSettings", "Start", "Stop", "Raise"})
            if (m == QLatin1String(name))
                return true;
        return false;
    }

    // The whole dictionary is decoded into changes before the host is asked for anything, so one
    // bad key leaves all settings as they were. A malformed call gets InvalidArgs even while the
    // host is busy.
    QDBusMessage setSettings(const QDBusMessage& msg) {
        ScriptDict dict;
        PanelSettings changes;
        QString error;
        if (!dictOf(msg, dict, error) || !DecodeSettings(dict, changes, error))
            return msg.createErrorReply(QDBusError::InvalidArgs, error);
        if (const QString busy = host_.busy(); !busy.isEmpty())
            return msg.createErrorReply(errorName("Busy"), busy);
        if (const QString refused = host_.applySettings(changes); !refused.isEmpty())
            return msg.createErrorReply(QDBusError::InvalidArgs, refused);
        return msg.createReply();
    }

    // Searches while the caller waits, and the reply carries the result. The arguments are checked
    // before the screen, so a malformed request is reported as such even when the screen cannot be
    // read.
    QDBusMessage find(const QDBusMessage& msg, bool image) {
        ScriptDict dict;
        FindRequest request;
        QString error;
        if (!dictOf(msg, dict, error) || !DecodeFind(dict, image, request, error))
            return msg.createErrorReply(QDBusError::InvalidArgs, error);
        if (const QString problem = screenProblem(); !problem.isEmpty())
            return msg.createErrorReply(errorName("NotReady"), problem);
        // Without a scope the whole screen is searched: on a 1920 by 1080 desktop that is 0, 0,
        // 1920, 1080.
        const ScreenRect r = request.scope.value_or(
            ScreenRect{0, 0, desktop().screenWidth(), desktop().screenHeight()});
        ScreenPoint at{-1, -1};
        if (image)
            FindImagePoint(request.image.get(), r.left, r.top, r.right, r.bottom,
                           request.similarity, at, host_.ownWindows());
        else
            FindColorPoint(request.color, r.left, r.top, r.right, r.bottom, request.similarity, at,
                           host_.ownWindows());
        // Three values go back: a hit at 300, 200 gives true, 300, 200. If the point still holds
        // its starting value, the answer is false, -1, -1, so x = -1 is reserved for "not found".
        return msg.createReply({at.x != -1, at.x, at.y});
    }

    QDBusMessage run(const QDBusMessage& msg) {
        ScriptDict dict;
        auto request = std::make_shared<RunRequest>();
        QString error;
        if (!dictOf(msg, dict, error) || !DecodeRun(dict, *request, error))
            return msg.createErrorReply(QDBusError::InvalidArgs, error);
        if (const QString problem = screenProblem(); !problem.isEmpty())
            return msg.createErrorReply(errorName("NotReady"), problem);
        // The lambda shares ownership of the request, so the decoded data, image included, lasts
        // as long as the host keeps the callable, even after this function has returned. The reply
        // does not wait for the run; its end is told by RunEnded.
        const QString refused =
            host_.startJob([request](TMouseObj& job) { FillJob(*request, job); });
        if (!refused.isEmpty())
            return msg.createErrorReply(errorName("Busy"), refused);
        return msg.createReply();
    }

    // The one source for Get, GetAll and PropertiesChanged, so a property added here shows up in
    // all readers; changed() still has to be told its name.
    QVariantMap propertyValues() const {
        return {{QStringLiteral("Running"), running_}, {QStringLiteral("Clicks"), clicks_}};
    }

    QDBusMessage properties(const QDBusMessage& msg) {
        const QList<QVariant> args = msg.arguments();
        const QString& m = msg.member();
        // The first argument names the interface whose properties are wanted. For a foreign one
        // GetAll returns an empty map, while Get reports an unknown property.
        const bool ours = !args.isEmpty() && args[0].toString() == remoteServiceName();
        if (m == QLatin1String("GetAll") && msg.signature() == QLatin1String("s"))
            return msg.createReply(QVariant::fromValue(ours ? propertyValues() : QVariantMap()));
        if (m == QLatin1String("Get") && msg.signature() == QLatin1String("ss")) {
            const QVariantMap values = propertyValues();
            const QString name = args[1].toString();
            if (ours && values.contains(name))
                return msg.createReply(QVariant::fromValue(QDBusVariant(values[name])));
            return msg.createErrorReply(QDBusError::UnknownProperty,
                                        QStringLiteral("No property %1").arg(name.left(64)));
        }
        if (m == QLatin1String("Set"))
            return msg.createErrorReply(QDBusError::PropertyReadOnly,
                                        QStringLiteral("The properties are read-only"));
        return msg.createErrorReply(QDBusError::UnknownMethod,
                                    QStringLiteral("No method %1(%2) on %3")
                                        .arg(m.left(kMaxScriptText), msg.signature(), kProperties));
    }

    void send(const char* name, const QList<QVariant>& args) {
        QDBusMessage signal = QDBusMessage::createSignal(remoteObjectPath(), remoteServiceName(),
                                                         QString::fromLatin1(name));
        signal.setArguments(args);
        QDBusConnection::sessionBus().send(signal);
    }

    // Sends the values as they are at this moment, so the fields must be set before the call. The
    // empty list at the end is that of properties invalidated without a value; here the new values
    // always travel along.
    void changed(const QStringList& names) {
        QVariantMap values;
        const QVariantMap all = propertyValues();
        for (const QString& n : names)
            values.insert(n, all[n]);
        QDBusMessage signal = QDBusMessage::createSignal(remoteObjectPath(), kProperties,
                                                         QStringLiteral("PropertiesChanged"));
        signal << remoteServiceName() << values << QStringList();
        QDBusConnection::sessionBus().send(signal);
    }

    void runStarted() {
        running_ = true;
        // Reset at the start and not at the end, so the count of a finished run stays readable
        // until the next one begins.
        clicks_ = 0;
        changed({QStringLiteral("Running"), QStringLiteral("Clicks")});
    }

    void runClicked(const ScreenPoint& at, int32_t count) {
        // The count is taken from the host and not added up here, so it is right even for a run
        // that began before this object existed.
        clicks_ = count;
        send("Clicked", {at.x, at.y, count});
        changed({QStringLiteral("Clicks")});
    }

    void runEnded(RunEnd why) {
        running_ = false;
        send("RunEnded", {QString::fromLatin1(reasonOf(why))});
        changed({QStringLiteral("Running")});
        // The program is about to end: the bus has the signals once it has
        // answered a call made after them.
        if (why == RunEnd::Exit)
            QDBusConnection::sessionBus().interface()->isServiceRegistered(remoteServiceName());
    }

    IScriptHost& host_;
    bool published_ = false;
    bool running_ = false;
    int32_t clicks_ = 0;
};

} // namespace

QString remoteServiceName() {
    return QString::fromUtf8(kAppId);
}

// Dots become slashes behind a leading one: a service named org.example.App would have the path
// /org/example/App.
QString remoteObjectPath() {
    return QLatin1Char('/') + remoteServiceName().replace(QLatin1Char('.'), QLatin1Char('/'));
}

std::unique_ptr<QObject> publishRemoteControl(IScriptHost& host, QString& error) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        error = QStringLiteral("no D-Bus session bus: ") + bus.lastError().message();
        return nullptr;
    }
    auto remote = std::make_unique<DBusRemote>(host);
    // The object goes up before the name, so a client that sees the name appear finds the object
    // already there. If the name is refused, the object is taken down again here, because the
    // destructor of an unpublished remote does not do it.
    if (!bus.registerVirtualObject(remoteObjectPath(), remote.get())) {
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
    host.setBusName(remoteServiceName());
    return remote;
}

// True only when an instance answered without an error within the time limit. No session bus, no
// owner of the name, an error reply and a timeout all give false.
bool raiseRunningInstance() {
    // A connection of its own, answered while a local loop runs: the
    // instance may be this very process (as in tests), which must be free to
    // answer.
    const QString name = QStringLiteral("huetap-raise");
    bool raised = false;
    {
        // The block ends the life of the watcher and of this connection handle before the named
        // connection is closed below.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        if (bus.isConnected() && bus.interface()->isServiceRegistered(remoteServiceName())) {
            // The launcher's activation token lets a Wayland desktop bring
            // the running window forward (it was this start's to use).
            QDBusMessage call =
                QDBusMessage::createMethodCall(remoteServiceName(), remoteObjectPath(),
                                               remoteServiceName(), QStringLiteral("Raise"));
            const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
            // Without a token the call goes out with no argument at all, which the receiving side
            // serves as the plain form of Raise.
            if (!token.isEmpty())
                call << token;
            QDBusPendingCallWatcher watcher(bus.asyncCall(call, kRaiseTimeoutMs));
            QEventLoop loop;
            QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop,
                             guarded(&loop, &QEventLoop::quit));
            // The loop is entered only while the answer is outstanding; a quit that came before
            // exec() would be lost and leave it running.
            if (!watcher.isFinished())
                loop.exec();
            raised = !watcher.isError();
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return raised;
}

} // namespace huetap
