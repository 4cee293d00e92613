#pragma once
// The conversation with the desktop portal that gives one remote desktop
// session with a pointer and screen casts of the monitors, behind one consent
// dialog: CreateSession, SelectDevices, SelectSources, Start, then
// OpenPipeWireRemote for the frames. Pointer events go out one at a time,
// each after the previous one answered (xdg-desktop-portal 1.16 forwards them
// from worker threads, so calls sent back to back arrive reordered).
//
// The bus is given, so tests hold the conversation with a fake portal on a
// private bus.

#include "PortalRequest.h"
#include "StreamLayout.h"
#include "platform/Desktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <vector>

class QDBusPendingCallWatcher;

namespace huetap {

// ScreenCast's cursor mode that sends the pointer's place as the streams' metadata.
inline constexpr uint32_t kCursorMetadata = 4;

// What the portal offers beyond the basics, read once (by the chooser).
struct PortalFeatures {
    uint32_t remoteDesktopVersion = 1;   // 2 and up can keep a grant (persist_mode)
    uint32_t cursorModes = 0;            // bit 4: the pointer as metadata
    uint32_t globalShortcutsVersion = 0; // 0: no global shortcuts
    // The streams carry the pointer's place.
    bool pointerAsMetadata() const { return (cursorModes & kCursorMetadata) != 0; }
};

class PortalSession : public QObject {
public:
    // What the session gives once it has started.
    struct Started {
        QDBusUnixFileDescriptor pipeWire;
        std::vector<PortalStream> streams;
    };
    using StartedHandler = std::function<void(Started)>;

    // `answerMs` bounds the wait for each answer that needs no user (all but
    // Start's, which waits for the dialog).
    explicit PortalSession(QDBusConnection bus, PortalFeatures features, int answerMs = 10000);
    ~PortalSession() override;

    // Starts the conversation (again, after a refusal or an end); nothing
    // while one is under way.
    void start();
    DesktopStatus status() const { return status_; }
    void setStatusHandler(std::function<void(const DesktopStatus&)> handler);
    void setStartedHandler(StartedHandler handler) { started_ = std::move(handler); }
    // Ends the session from our side, as when a stream broke: closes it
    // (never while Start waits for the dialog: that crashes
    // xdg-desktop-portal-gnome 43) and says why.
    void end(const std::string& why);

    // Pointer events, queued and sent one at a time. Absolute motion is in
    // the units the desktop takes for the stream (PointerMotion), relative
    // motion goes on from the absolute one before it; buttons are evdev
    // codes (0x110 left). After a motion the desktop refused, nothing is
    // pressed until the next absolute motion (a release still goes: it
    // starts no click), and the refused handler hears the desktop's words.
    void movePointer(uint32_t node, double x, double y);
    void movePointerBy(double dx, double dy);
    void pressButton(int32_t button, bool down);
    void setRefusedHandler(std::function<void(const std::string&)> handler) {
        onRefused_ = std::move(handler);
    }

    // The bounded wait for an answer is over (the timer calls it; tests too).
    void answerTimedOut();
    // What the last Start gave to skip the dialog next time; kept in memory only.
    QString restoreToken() const { return restoreToken_; }
    bool startPending() const { return step_ == Step::Start; }

private:
    // Answered: between a request's answer and the next step (Start no
    // longer pending).
    enum class Step { Idle, CreateSession, SelectDevices, SelectSources, Start, Answered, Running };

    void setStatus(DesktopState state, const std::string& text);
    void ask(Step step, const char* interface, const char* method, QVariantList args,
             QVariantMap options);
    void requestAnswered(uint32_t response, const QVariantMap& results);
    void callFailed(const QString& error);
    void nextStep(Step answered, const QVariantMap& results);
    void selectDevices();
    void selectSources();
    void openPipeWire(const QVariantMap& results);
    void pipeWireOpened(QDBusPendingCallWatcher& watcher);
    void sessionClosed();
    void failed(DesktopState state, const std::string& text);
    void sendNextPointerEvent();
    void pointerEventAnswered(QDBusPendingCallWatcher* watcher);

    PortalFeatures features_;
    PortalRequest request_;
    Step step_ = Step::Idle;
    QString restoreToken_;
    std::vector<PortalStream> streams_;
    bool quitting_ = false;
    DesktopStatus status_{DesktopState::Unavailable, {}};
    std::function<void(const DesktopStatus&)> onStatus_;
    StartedHandler started_;
    enum class Pointer { Absolute, Relative, Press, Release };
    struct PointerEvent {
        Pointer kind;
        QDBusMessage call;
    };
    void queuePointer(Pointer kind, const char* method, QVariantList args);
    void dropMove();
    std::deque<PointerEvent> pointerQueue_;
    bool pointerBusy_ = false;
    Pointer sent_ = Pointer::Absolute; // the event whose answer is awaited
    std::function<void(const std::string&)> onRefused_;
};

} // namespace huetap
