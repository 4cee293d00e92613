#pragma once
// The desktop of GNOME, KDE Plasma and other Wayland desktops reached through
// the desktop portal: screen casts (PipeWire) for the screen and the pointer's
// place, remote desktop for clicks. It reads and clicks only while the user's
// grant holds; before, and after the session ended, captures fail and nothing
// is clicked. Screen coordinates are those of StreamLayout; the pictures are
// read at device resolution, a scaled monitor's every pixel, through the
// same grid as on wlroots. Where the portal
// offers global shortcuts, the hotkeys are asked of it (PortalShortcuts);
// elsewhere none register and the user binds the D-Bus remote control. The
// pointer's place comes only where the portal offers it as metadata; else the
// record says so and the colour is picked on a still picture.

#include "FrameSource.h"
#include "PointerMotion.h"
#include "PortalSession.h"
#include "PortalShortcuts.h"
#include "StalePictures.h"
#include "StreamLayout.h"
#include "platform/posix/PosixDesktop.h"
#include "platform/screen/DeviceGrid.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QDBusPendingCallWatcher;

namespace huetap {

class PortalDesktop : public PosixDesktop {
public:
    // Connects to the PipeWire remote `fd` (taken) with one stream per node;
    // null with the reason when it cannot.
    using FramesOpener = std::function<std::unique_ptr<FrameSource>(
        int fd, const std::vector<uint32_t>& nodes, std::string& error)>;

    // The bus is taken when the session is first asked for: Qt's D-Bus
    // connection needs the application, which the chooser comes before. The
    // frames come through PipeWire unless `frames` says otherwise.
    PortalDesktop(std::function<QDBusConnection()> bus, PortalFeatures features,
                  FramesOpener frames = {});
    ~PortalDesktop() override;

    int32_t screenWidth() override;
    int32_t screenHeight() override;
    CaptureResult capture(int32_t left, int32_t top, int32_t width, int32_t height, uint8_t* bits,
                          int32_t lineWidth) override;
    bool lendsPixels() override { return true; }
    CaptureResult captureOnScreen(int32_t left, int32_t top, int32_t width, int32_t height,
                                  ScreenPixels& pixels) override;
    uint32_t pixel(int32_t x, int32_t y) override;
    void ownWindowHidden() override;
    bool cursorPos(ScreenPoint& p) override;
    bool setCursorPos(int32_t x, int32_t y) override;
    bool mouseEvent(uint32_t flags, int32_t x, int32_t y) override;
    void fillCapabilities(SessionRecord& record) const override;
    void openSession() override;
    DesktopStatus status() const override;
    void setStatusHandler(StatusHandler handler) override;
    int32_t addAtom(const std::string& name) override { return atoms_.add(name); }
    // True when the key is asked of the desktop, whose answer comes later
    // through hotKeysStatus().
    bool registerHotKey(int32_t id, uint32_t modifiers, uint32_t vk) override;
    bool unregisterHotKey(int32_t id) override;
    void setHotKeyHandler(HotKeyHandler handler) override { onHotKey_ = std::move(handler); }
    HotKeysStatus hotKeysStatus() const override;
    void setHotKeysHandler(HotKeysHandler handler) override { onHotKeys_ = std::move(handler); }

    PortalSession& session();
    // Where the program's own screens lie (KDE's motion is in their logical
    // points); the QScreens of a Wayland client unless set (tests).
    using OutputsReader = std::function<std::vector<OutputGeometry>()>;
    void setOutputs(OutputsReader outputs) { outputs_ = std::move(outputs); }
    // The clock that times the pictures after a hide (tests).
    void setClock(StalePictures::Clock clock) { stale_.setClock(std::move(clock)); }
    // The desktop's way of taking pointer motion, as known so far.
    MotionRule motionRule() const { return rule_; }

private:
    void started(PortalSession::Started s);
    void streamBroke(const std::string& why);
    void dropFrames();
    void sawPicture(bool seen);
    void pictureWaitEnded();
    void askKwinVersion();
    void kwinAnswered(QDBusPendingCallWatcher* watcher);
    void tellRefusal();
    std::vector<MotionStream> motionStreams() const;
    void placeRefused(const std::string& why);
    void bindKeys();
    PortalShortcuts& shortcuts();
    bool ready();
    void announce();
    LayoutRect screen() const { return {0, 0, layout_.width(), layout_.height()}; }
    // The stream as the grid reads it, without pixels.
    OutputPixels streamBox(size_t stream) const;
    // The newest pictures of the streams that `on` touches; false when one of
    // them has none of the size its stream has now.
    bool picturesOver(const LayoutRect& on, std::vector<OutputPixels>& outputs);

    QObject context_; // ends the deferred calls with the desktop
    std::function<QDBusConnection()> bus_;
    PortalFeatures features_;
    std::unique_ptr<PortalSession> session_;
    StatusHandler onStatus_;
    FramesOpener openFrames_;
    std::unique_ptr<FrameSource> frames_;
    std::unique_ptr<FrameSource> brokenFrames_; // until the loop run that broke them ends
    StreamLayout layout_;
    std::vector<PortalStream> given_; // Start's streams
    MotionRule rule_ = MotionRule::StreamPixels;
    OutputsReader outputs_;
    bool refused_ = false;     // the last place could not be reached: no press
    bool refusalSaid_ = false; // once a session
    std::string refusal_;
    std::vector<uint32_t> composed_; // what the grid composed for the last capture
    StalePictures stale_;            // since the last hide of a window of ours
    bool waitedForImages_ = false;
    QTimer pictureWait_;     // from the streams' start to the first say on their pictures
    bool noPicture_ = false; // said, until every stream has a picture
    struct Key {
        uint32_t modifiers;
        uint32_t vk;
    };
    HotKeyAtoms atoms_;
    std::map<int32_t, Key> keys_; // registered, by id: the start key first
    bool bindPosted_ = false;
    std::unique_ptr<PortalShortcuts> shortcuts_;
    HotKeyHandler onHotKey_;
    HotKeysHandler onHotKeys_;
};

} // namespace huetap
