#include "PortalDesktop.h"

#include "PipeWireFrames.h"
#include "PortalOpen.h"
#include "common/Guarded.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <linux/input-event-codes.h>

namespace huetap {

namespace {

constexpr int kFirstImageMs = 1500;

constexpr const char* kNoPicture =
    "No picture from the desktop: it shares the screen but has not sent a picture of every "
    "monitor, so Huetap cannot search it. A run can start once the pictures come; if none come, "
    "stop the sharing and press START to ask again.";

// How the desktop lists the program's hotkeys in its settings.
struct ShortcutName {
    const char* hotKey;
    const char* id;
    const char* description;
};
constexpr ShortcutName kShortcutNames[] = {
    {kStartHotKeyName, "start", "Start clicking where the colour shows"},
    {kStopHotKeyName, "stop", "Stop clicking"}};

// Where the user changes the keys the desktop gave.
std::string shortcutSettings() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    if (desktop && std::strstr(desktop, "KDE"))
        return "System Settings, Shortcuts";
    return "the desktop's keyboard shortcut settings";
}

// Where the user binds keys by hand, in the words of the desktop's own
// settings (the README shows the way there).
std::string keysPlace() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    if (desktop && std::strstr(desktop, "KDE"))
        return "in System Settings";
    if (desktop && std::strstr(desktop, "GNOME"))
        return "in Settings, Keyboard";
    return "in the desktop's settings";
}

// The program's screens where it is a Wayland client: their geometry is
// the compositor's logical layout. Elsewhere (X11 through Xwayland) none.
std::vector<OutputGeometry> programScreens() {
    std::vector<OutputGeometry> screens;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
        QGuiApplication::platformName() != QLatin1String("wayland"))
        return screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        screens.push_back({g.x(), g.y(), g.width(), g.height(), screen->devicePixelRatio()});
    }
    return screens;
}

bool isPress(uint32_t flags) {
    return flags == kMouseLeftDown || flags == kMouseRightDown || flags == kMouseMiddleDown;
}

} // namespace

PortalDesktop::PortalDesktop(std::function<QDBusConnection()> bus, PortalFeatures features,
                             FramesOpener frames)
    : bus_(std::move(bus)), features_(features), openFrames_(std::move(frames)),
      outputs_(programScreens) {
    if (!openFrames_)
        openFrames_ = [](int fd, const std::vector<uint32_t>& nodes,
                         std::string& error) -> std::unique_ptr<FrameSource> {
            return PipeWireFrames::open(fd, nodes, error);
        };
    pictureWait_.setSingleShot(true);
    QObject::connect(&pictureWait_, &QTimer::timeout, &context_,
                     guarded(this, &PortalDesktop::pictureWaitEnded));
}

PortalDesktop::~PortalDesktop() {
    frames_.reset();
    brokenFrames_.reset();
    session_.reset();
    shortcuts_.reset();
}

PortalSession& PortalDesktop::session() {
    if (session_)
        return *session_;
    session_ = std::make_unique<PortalSession>(bus_(), features_);
    session_->setStartedHandler([this](PortalSession::Started s) { started(std::move(s)); });
    // An end from either side leaves no frame to read or click on.
    session_->setStatusHandler([this](const DesktopStatus& status) {
        if (status.state != DesktopState::Ready) {
            frames_.reset();
            noPicture_ = false; // a new session waits anew
            pictureWait_.stop();
        }
        if (onStatus_)
            onStatus_(status);
    });
    session_->setRefusedHandler([this](const std::string& why) { placeRefused(why); });
    return *session_;
}

void PortalDesktop::openSession() {
    session().start();
}

// Granted, but without a first picture of every stream: not ready yet.
DesktopStatus PortalDesktop::status() const {
    if (!session_)
        return {DesktopState::Unavailable, {}};
    DesktopStatus now = session_->status();
    if (now.state == DesktopState::Ready && noPicture_)
        return {DesktopState::NoPicture, kNoPicture};
    return now;
}

void PortalDesktop::announce() {
    if (onStatus_)
        onStatus_(status());
}

// Each desktop on its own: the pointer's place comes only as the streams'
// metadata, and only where the portal offers that; the keys are the
// desktop's to give.
void PortalDesktop::fillCapabilities(SessionRecord& record) const {
    record.readsPointer = features_.pointerAsMetadata();
    record.grabsKeys = false;
    record.keysHelp = "on GNOME under Settings, Keyboard, Custom Shortcuts, on KDE under System "
                      "Settings, Shortcuts; the README shows the lines.";
    record.keysPlace = keysPlace();
}

void PortalDesktop::setStatusHandler(StatusHandler handler) {
    onStatus_ = std::move(handler);
}

PortalShortcuts& PortalDesktop::shortcuts() {
    if (shortcuts_)
        return *shortcuts_;
    shortcuts_ = std::make_unique<PortalShortcuts>(bus_(), shortcutSettings());
    shortcuts_->setActivatedHandler([this](int32_t id, uint32_t modifiers, uint32_t vk) {
        if (onHotKey_)
            onHotKey_(id, modifiers, vk);
    });
    shortcuts_->setStatusHandler([this](const HotKeysStatus& status) {
        if (onHotKeys_)
            onHotKeys_(status);
    });
    return *shortcuts_;
}

// The window changes both keys at once (unregisters, registers again): the
// desktop is asked once, after the loop run that changed them.
bool PortalDesktop::registerHotKey(int32_t id, uint32_t modifiers, uint32_t vk) {
    if (features_.globalShortcutsVersion == 0 || portalTrigger(modifiers, vk).isEmpty())
        return false;
    keys_[id] = {modifiers, vk};
    if (!bindPosted_)
        QTimer::singleShot(0, &context_, guarded(this, &PortalDesktop::bindKeys));
    bindPosted_ = true;
    return true;
}

bool PortalDesktop::unregisterHotKey(int32_t id) {
    return keys_.erase(id) > 0;
}

void PortalDesktop::bindKeys() {
    bindPosted_ = false;
    if (keys_.empty())
        return;
    std::vector<PortalShortcuts::Shortcut> list;
    for (const auto& [id, key] : keys_) {
        const std::string name = atoms_.nameOf(id);
        QString shortcut = QString::fromStdString(name), description = shortcut;
        for (const ShortcutName& n : kShortcutNames)
            if (name == n.hotKey) {
                shortcut = QLatin1String(n.id);
                description = QLatin1String(n.description);
            }
        list.push_back({shortcut, description, id, key.modifiers, key.vk});
    }
    shortcuts().bind(std::move(list));
}

HotKeysStatus PortalDesktop::hotKeysStatus() const {
    return shortcuts_ ? shortcuts_->status() : HotKeysStatus{};
}

void PortalDesktop::started(PortalSession::Started s) {
    layout_ = StreamLayout(s.streams);
    given_ = s.streams;
    refusalSaid_ = false;
    // KDE takes logical points (before 5.27.8 from the last stream's
    // output, whatever the call names), GNOME stream pixels; KWin's answer
    // says which and what version. Until it comes: KDE before 6.6 gives its
    // streams no position, GNOME always does.
    const bool positioned = std::any_of(given_.begin(), given_.end(),
                                        [](const PortalStream& g) { return g.hasPosition; });
    rule_ = positioned || given_.empty() ? MotionRule::StreamPixels : MotionRule::FromLastStream;
    askKwinVersion();
    waitedForImages_ = false;
    std::vector<uint32_t> nodes;
    for (const PortalStream& stream : s.streams)
        nodes.push_back(stream.node);
    std::string error;
    stale_.clear();
    frames_ = openFrames_(fcntl(s.pipeWire.fileDescriptor(), F_DUPFD_CLOEXEC, 3), nodes, error);
    if (!frames_) {
        session().end("The screen frames could not be read: " + error + ".");
        return;
    }
    frames_->onSize = [this](size_t stream, int32_t w, int32_t h) {
        layout_.setPixelSize(stream, w, h);
    };
    frames_->onBroken = [this](const std::string& why) { streamBroke(why); };
    frames_->onImage = [this] {
        stale_.saw(*frames_);
        sawPicture(frames_->hasImages());
    };
    pictureWait_.start(kFirstImageMs);
}

// After the first wait (a run's start, the pick-up, or the timer after the
// streams started), a desktop without a picture of every stream says so;
// the pictures take it back. Told after this call, which may come from
// inside a tick.
void PortalDesktop::sawPicture(bool seen) {
    if (noPicture_ == !seen)
        return;
    noPicture_ = !seen;
    QTimer::singleShot(0, &context_, guarded(this, &PortalDesktop::announce));
}

void PortalDesktop::pictureWaitEnded() {
    if (frames_ && session_ && session_->status().state == DesktopState::Ready)
        sawPicture(frames_->hasImages());
}

// Called from inside the frames' own loop run: they end later, the session now.
void PortalDesktop::streamBroke(const std::string& why) {
    brokenFrames_ = std::move(frames_);
    QTimer::singleShot(0, &context_, guarded(this, &PortalDesktop::dropFrames));
    session().end("Huetap can no longer see the screen: " + why +
                  ", so the run was stopped and nothing more is clicked.");
}

void PortalDesktop::askKwinVersion() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.KWin"), QStringLiteral("/KWin"), QStringLiteral("org.kde.KWin"),
        QStringLiteral("supportInformation"));
    call.setAutoStartService(false); // only a KWin that runs the desktop answers
    auto* watcher = new QDBusPendingCallWatcher(bus_().asyncCall(call, 5000), &context_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                     guarded(this, &PortalDesktop::kwinAnswered));
}

// Without an answer KDE's motion goes from the last stream: right on every
// version.
void PortalDesktop::kwinAnswered(QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    const QDBusPendingReply<QString> reply = *watcher;
    if (!reply.isError() && !given_.empty())
        rule_ = kdeMotionRule(reply.value().toStdString());
}

// The desktop's own sizes. A stream with a position has the logical
// geometry the portal gave; the others (KDE before 6.6) that of the
// program's screen of their pixels, or until one matches their pixels'.
std::vector<MotionStream> PortalDesktop::motionStreams() const {
    std::vector<MotionStream> streams;
    bool placed = true;
    for (size_t i = 0; i < layout_.count(); ++i) {
        const PortalStream& g = given_.at(i);
        const LayoutRect box = layout_.box(i);
        const ScreenPoint at{box.x, box.y};
        const bool logical = g.hasPosition && g.width > 0 && g.height > 0;
        placed = placed && logical;
        streams.push_back({layout_.node(i), g.width, g.height, layout_.pixelWidth(i),
                           layout_.pixelHeight(i), at.x, at.y,
                           logical ? g.width : layout_.pixelWidth(i),
                           logical ? g.height : layout_.pixelHeight(i)});
    }
    if (!placed && rule_ != MotionRule::StreamPixels && outputs_)
        placeOutputs(streams, outputs_());
    return streams;
}

// Said once a session, after this call (which comes from inside a tick).
void PortalDesktop::placeRefused(const std::string& why) {
    if (refusalSaid_)
        return;
    refusalSaid_ = true;
    refusal_ = "The desktop refused to move the pointer to a place Huetap was to click (" + why +
               "), so nothing was clicked there. Huetap goes on and clicks where the desktop "
               "lets it.";
    QTimer::singleShot(0, &context_, guarded(this, &PortalDesktop::tellRefusal));
}

void PortalDesktop::tellRefusal() {
    if (onStatus_ && session_ && session_->status().state == DesktopState::Ready)
        onStatus_({DesktopState::Ready, refusal_});
}

void PortalDesktop::dropFrames() {
    brokenFrames_.reset();
}

// Once per session the first images are waited for, bounded: a stream that
// never sends one must not stall every later call. Until every stream has
// had one, nothing is read; the status says so (told after this call, which
// may come from inside a tick).
bool PortalDesktop::ready() {
    if (!frames_ || !session_ || session_->status().state != DesktopState::Ready)
        return false;
    if (!waitedForImages_) {
        waitedForImages_ = true;
        frames_->waitForImages(kFirstImageMs);
        pictureWait_.stop();
        pictureWaitEnded();
    }
    return frames_->hasImages();
}

// Known once the streams have their formats (ready() waits for them once).
int32_t PortalDesktop::screenWidth() {
    return ready() ? layout_.width() : 0;
}

int32_t PortalDesktop::screenHeight() {
    return ready() ? layout_.height() : 0;
}

OutputPixels PortalDesktop::streamBox(size_t stream) const {
    OutputPixels out;
    out.screen = layout_.box(stream);
    out.width = layout_.pixelWidth(stream);
    out.height = layout_.pixelHeight(stream);
    return out;
}

void PortalDesktop::ownWindowHidden() {
    if (frames_)
        stale_.hidden(*frames_, layout_.count());
}

// The frames are BGRx, upright (transform 0), top row first. A stream without
// an image, or with one of another size than the stream has now (its format
// changed since), shows nothing that could be read. After a hide of one of
// our windows, a stream's picture is read once a newer one came (bounded).
bool PortalDesktop::picturesOver(const LayoutRect& on, std::vector<OutputPixels>& outputs) {
    stale_.awaitNewer(*frames_, [&](size_t i) { return overlaps(streamBox(i).screen, on); });
    outputs.clear();
    for (size_t i = 0; i < layout_.count(); ++i) {
        OutputPixels out = streamBox(i);
        if (!overlaps(out.screen, on))
            continue;
        const FrameSource::Frame f = frames_->frame(i);
        if (!f.pixels || f.width != out.width || f.height != out.height)
            return false;
        out.top = f.pixels;
        out.stride = f.stride;
        outputs.push_back(out);
    }
    return true;
}

// Screen pixels, each the device pixel under its centre, black between the
// streams as on wlroots; rows go bottom-up into `bits`, and what lies beyond
// the screen stays as it is. Nothing is captured while a stream lacks a
// picture (its format changes, and the layout with it), nor where a picture
// is of another size than its stream now: the search must not find the
// colour in what an earlier capture left.
CaptureResult PortalDesktop::capture(int32_t left, int32_t top, int32_t width, int32_t height,
                                     uint8_t* bits, int32_t lineWidth) {
    if (!ready() || !frames_->hasImages())
        return CaptureResult::GrabFailed;
    const LayoutRect asked{left, top, width, height};
    const LayoutRect on = clipToLayout(asked, screen());
    std::vector<OutputPixels> outputs;
    if (!picturesOver(on, outputs))
        return CaptureResult::GrabFailed;
    DeviceGrid::captureBottomUp(outputs, asked, on, composed_, bits, lineWidth);
    return CaptureResult::Ok;
}

// At device resolution, as on wlroots: a lone stream's newest picture as it
// lies (it stays until the loop brings a newer one to the front), else each
// stream's device pixels in the rectangle, one stream below the other.
CaptureResult PortalDesktop::captureOnScreen(int32_t left, int32_t top, int32_t width,
                                             int32_t height, ScreenPixels& pixels) {
    pixels = {};
    if (!ready() || !frames_->hasImages())
        return CaptureResult::GrabFailed;
    const LayoutRect on = clipToLayout({left, top, width, height}, screen());
    std::vector<OutputPixels> outputs;
    if (!picturesOver(on, outputs))
        return CaptureResult::GrabFailed;
    if (on.width > 0 && on.height > 0)
        DeviceGrid::lendScreen(outputs, on, composed_, pixels);
    return CaptureResult::Ok;
}

uint32_t PortalDesktop::pixel(int32_t x, int32_t y) {
    const LayoutRect at{x, y, 1, 1};
    std::vector<OutputPixels> outputs;
    if (!ready() || clipToLayout(at, screen()).width <= 0 || !picturesOver(at, outputs))
        return 0;
    return DeviceGrid::colorAt(outputs, x, y);
}

// The metadata's place is in stream pixels: the point that holds that pixel.
bool PortalDesktop::cursorPos(ScreenPoint& p) {
    if (!ready())
        return false;
    for (size_t i = 0; i < layout_.count(); ++i) {
        int32_t x = 0, y = 0;
        if (frames_->cursor(i, x, y)) {
            p = streamBox(i).toScreen(x, y);
            return true;
        }
    }
    return false;
}

bool PortalDesktop::setCursorPos(int32_t x, int32_t y) {
    if (!ready())
        return false;
    // Off every stream (between monitors) nothing is clicked either.
    const std::optional<StreamPoint> at = layout_.toStream(x, y);
    const std::vector<PointerMove> moves =
        at ? movesTo(rule_, motionStreams(), *at) : std::vector<PointerMove>{};
    refused_ = moves.empty();
    if (refused_) {
        if (at)
            placeRefused("it gave no size for that screen");
        return false;
    }
    for (const PointerMove& m : moves) {
        if (m.relative)
            session().movePointerBy(m.x, m.y);
        else
            session().movePointer(m.node, m.x, m.y);
    }
    return true;
}

// No press where the pointer could not be put; a release still goes (it
// starts no click, and a button held down must come up).
bool PortalDesktop::mouseEvent(uint32_t flags, int32_t, int32_t) {
    if (!ready() || (refused_ && isPress(flags)))
        return false;
    struct Transition {
        uint32_t flag;
        int32_t button;
        bool down;
    };
    static constexpr Transition kTransitions[] = {
        {kMouseLeftDown, BTN_LEFT, true},     {kMouseLeftUp, BTN_LEFT, false},
        {kMouseRightDown, BTN_RIGHT, true},   {kMouseRightUp, BTN_RIGHT, false},
        {kMouseMiddleDown, BTN_MIDDLE, true}, {kMouseMiddleUp, BTN_MIDDLE, false}};
    for (const Transition& t : kTransitions)
        if (flags == t.flag) {
            session().pressButton(t.button, t.down);
            return true;
        }
    return false;
}

} // namespace huetap
