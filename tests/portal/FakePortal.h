#pragma once
// A desktop portal on its own connection to the (private) session bus, for
// the conversation tests: it answers RemoteDesktop and ScreenCast as the
// scripted responses say, records every call, and can hold Start's answer or
// close the session from outside.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <vector>

namespace huetap::test {

class FakePortal : public QDBusVirtualObject {
public:
    struct Call {
        QString member;
        QVariantMap options;
        QVariantList arguments;
    };

    FakePortal();
    ~FakePortal() override;
    bool published() const { return published_; }

    // What each request answers (0 granted, 1 cancelled, 2 failed); 0 when unset.
    std::map<QString, uint32_t> responses;
    // Methods that get no answer at all (a portal that hangs).
    QStringList silent;
    // Start's answer waits until answerStart().
    bool holdStart = false;
    // Pointer events are answered one by one by answerNotify().
    bool holdNotify = false;
    uint32_t devicesGranted = 2;
    QString restoreTokenGiven;
    // The streams Start gives: node, position, size.
    struct Stream {
        uint32_t node;
        int32_t x, y, width, height;
    };
    std::vector<Stream> streams = {{42, 0, 0, 1920, 1080}};

    std::vector<Call> calls;
    int closes = 0;
    // Close calls that came while Start's answer was held.
    int closesWhileStartHeld = 0;

    void answerStart(uint32_t response);
    void answerNotify();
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

    QDBusConnection bus_;
    bool published_ = false;
    QString sessionPath_;
    QString heldRequest_;
    std::vector<QDBusMessage> heldNotify_;
};

} // namespace huetap::test
