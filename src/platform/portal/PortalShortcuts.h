#pragma once
// Global hotkeys through the desktop portal's global shortcuts (KDE Plasma
// 5.27, newer GNOME): one session under a fixed token, because KDE names the
// keys' entry in its settings after it and keeps the user's changes under
// that name; the keys the program asks for go with CreateSession (KDE 5.27
// binds them there) and, where the desktop did not bind them then, with
// BindShortcuts; Activated is a press, as on X11. KDE 5.27 answers with the
// keys it meant to give even where KWin holds them (Ctrl+F2), so where
// kglobalaccel answers, its active keys have the last word. The desktop decides which keys work
// (KWin keeps Ctrl+F2 for itself): the status says which where they differ from those asked, and
// follows ShortcutsChanged.
//
// The bus is given, so tests hold the conversation with a fake portal on a
// private bus.

#include "PortalKeyText.h"
#include "PortalRequest.h"
#include "platform/Desktop.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <map>
#include <string>
#include <vector>

class QDBusPendingCallWatcher;

namespace huetap {

inline constexpr const char* kShortcutsSessionToken = "huetap";

class PortalShortcuts : public QObject {
public:
    struct Shortcut {
        QString id;          // "start"
        QString description; // what it does, shown in the desktop's settings
        int32_t hotKeyId;    // registerHotKey()'s, handed back on a press
        uint32_t modifiers;
        uint32_t vk;
    };

    // `settingsHint` says where the user changes the keys ("System
    // Settings, Shortcuts"). `answerMs` bounds the wait for CreateSession.
    PortalShortcuts(QDBusConnection bus, std::string settingsHint, int answerMs = 10000);
    ~PortalShortcuts() override;

    // Asks for these keys, after the session (made once) answered; a list
    // given while an answer is awaited goes out after it; a session that
    // bound its keys at creation only compares the new ones with those it
    // gave. After a refusal or an error, the next list asks from the
    // beginning.
    void bind(std::vector<Shortcut> shortcuts);
    HotKeysStatus status() const { return status_; }
    void setStatusHandler(Desktop::HotKeysHandler handler) { onStatus_ = std::move(handler); }
    void setActivatedHandler(Desktop::HotKeyHandler handler) { onPress_ = std::move(handler); }

    // An answer of the portal (or of kglobalaccel) is awaited.
    bool waiting() const {
        return step_ == Step::CreateSession || step_ == Step::Bind || accelQuestions_ > 0;
    }
    // The bounded wait for CreateSession's answer is over (the timer calls
    // it; tests too).
    void answerTimedOut();

private:
    // BindShortcuts waits unbounded: GNOME asks the user in a dialog.
    enum class Step { Idle, CreateSession, Bind, Bound };

    void ask(Step step, const char* method, QVariantList args, QVariantMap options);
    void requestAnswered(uint32_t response, const QVariantMap& results);
    void sessionMade(const QVariantMap& results);
    void sendBind();
    void activated(const QDBusMessage& signal);
    void shortcutsChanged(const QDBusMessage& signal);
    void takeTriggers(const QVariant& shortcuts);
    void askActiveKeys();
    void activeKeysAnswered(QDBusPendingCallWatcher* watcher);
    void dropInactive(const QDBusArgument& infos);
    void failed();
    void updateStatus();

    std::string settingsHint_;
    PortalRequest request_;
    DBusRelay presses_;
    DBusRelay changes_;
    Step step_ = Step::Idle;
    bool given_ = false;           // the desktop bound the shortcuts
    bool boundAtCreation_ = false; // by CreateSession (KDE 5.27)
    int accelQuestions_ = 0;       // to kglobalaccel, unanswered
    std::vector<Shortcut> wanted_;
    bool bindWaits_ = false;              // a newer list than the one under way
    std::map<QString, QString> triggers_; // the desktop's words for each id's keys
    HotKeysStatus status_;
    Desktop::HotKeysHandler onStatus_;
    Desktop::HotKeyHandler onPress_;
};

} // namespace huetap
