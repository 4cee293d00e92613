#pragma once
// A desktop portal on its own connection to the (private) session bus, for
// the conversation tests: it answers RemoteDesktop, ScreenCast and
// GlobalShortcuts as the scripted responses say, records every call, can hold
// Start's answer or close the session from outside, and presses or changes
// the global shortcuts as a desktop does, and answers as KDE's kglobalaccel
// where asked to.

#include "support/Wait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <vector>

namespace huetap::test {

using test::waitFor;

class FakePortal : public QDBusVirtualObject {
public:
    struct Call {
        QString path;
        QString member;
        QVariantMap options;
        QVariantList arguments;
    };

    FakePortal();
    ~FakePortal() override;
    bool published() const { return published_; }

    // Calls are named by their method, those of GlobalShortcuts as
    // "GlobalShortcuts.BindShortcuts".
    // What each request answers (0 granted, 1 cancelled, 2 failed); 0 when unset.
    std::map<QString, uint32_t> responses;
    // Methods that get no answer at all (a portal that hangs).
    QStringList silent;
    // Methods answered with a D-Bus error.
    QStringList failing;
    // Methods that get no answer until sendLateErrors(), then a D-Bus error
    // (a call that timed out on the way).
    QStringList failingLate;
    // The keys BindShortcuts gives, by shortcut id, as the desktop writes
    // them ("" for none); unset: the preferred trigger, as KDE writes it.
    std::map<QString, QString> triggers;
    // As KDE 5.27: CreateSession binds the shortcuts of its options and
    // answers with them.
    bool bindsAtCreation = false;
    // As GNOME 48: BindShortcuts answers "failed" (2) with the shortcuts it
    // bound in its results.
    bool bindFailsWithShortcuts = false;
    // Also answers as KDE's kglobalaccel ("kglobalaccel.allShortcutInfos"):
    // the active keys of each shortcut id, 0 for none.
    // The component is named after the session token, on KDE 6 with
    // "token_" before it; another component is unknown to kglobalaccel.
    void actAsKde(std::map<QString, QList<int>> activeKeys, const QString& componentPrefix = {});
    // Start's answer waits until answerStart().
    bool holdStart = false;
    // Pointer events are answered one by one by answerNotify().
    bool holdNotify = false;
    uint32_t devicesGranted = 2;
    // OpenPipeWireRemote gives a socket whose far end stays open and says
    // nothing: a PipeWire whose streams never send a frame. Else a pipe
    // closed at once.
    bool silentPipeWire = false;
    QString restoreTokenGiven;
    // The streams Start gives: node, position, size; and the scale of the
    // output, by which its pixels are finer than the position's points
    // (GNOME's logical layout: pixels = size x scale; KDE: size is the
    // pixels, the output's logical size = size / scale).
    struct Stream {
        uint32_t node;
        int32_t x, y, width, height;
        double scale = 1;
    };
    std::vector<Stream> streams = {{42, 0, 0, 1920, 1080}};

    // The desktop behind the portal, for the pointer: the fake puts it where
    // that desktop would (global logical points) and refuses an absolute
    // motion as xdg-desktop-portal 1.16 does, outside the size announced for
    // every stream ("Invalid position"). KDE takes logical points from the
    // named stream's output, before 5.27.8 from the last stream's; before
    // 6.6 it announces no position, and the pixels as the size; from 6.6 on
    // the logical position and size (Kde66).
    enum class Placing { Gnome, Kde, Kde5275, Kde66 };
    Placing placing = Placing::Gnome;
    double pointerX = -1, pointerY = -1;
    struct Pressed {
        double x, y;
    };
    std::vector<Pressed> pressed; // where a button went down
    int refusedMotions = 0;
    // Also answers as KWin's supportInformation with this version.
    void actAsKwin(const QString& version);

    // What the last BindShortcuts (or CreateSession that bound) asked for.
    struct Asked {
        QString id, description, preferredTrigger;
    };
    std::vector<Asked> asked;

    std::vector<Call> calls;
    int closes = 0;
    QStringList closed; // the sessions closed, in order
    // Close calls that came while Start's answer was held.
    int closesWhileStartHeld = 0;

    void answerStart(uint32_t response);
    void answerNotify();
    void sendLateErrors();
    // A global shortcut pressed and released.
    void press(const QString& id);
    // The user set these keys in the desktop's settings.
    void changeShortcuts(const std::map<QString, QString>& keys);
    QString shortcutsSession() const { return shortcutsSession_; }
    // The desktop ends the session ("stop sharing").
    void closeFromOutside();
    int count(const QString& member) const;
    const Call* last(const QString& member) const;

    // QDBusVirtualObject
    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    void respond(const QString& requestPath, uint32_t response, const QVariantMap& results);
    QVariantMap startResults() const;
    void answerShortcuts(const QString& member, const QDBusMessage& m, const QString& request);
    QDBusMessage accelInfos(const QDBusMessage& m) const;
    QVariant givenShortcuts(const QVariant& shortcuts);
    QDBusMessage pointerEvent(const QString& member, const QDBusMessage& m);

    QDBusConnection bus_;
    bool published_ = false;
    QString sessionPath_;
    QString shortcutsSession_;
    std::map<QString, QList<int>> activeKeys_;
    bool kde_ = false;
    QString kwinVersion_;
    QString componentPrefix_;
    QString heldRequest_;
    std::vector<QDBusMessage> heldNotify_;
    std::vector<QDBusMessage> lateErrors_;
    std::vector<int> silentEnds_; // the far ends of the silent PipeWire sockets
};

} // namespace huetap::test
