// The portal conversation against a fake portal on a private session bus:
// the order of the requests and their options, the user's answers (granted,
// cancelled, failed), a session closed from outside, a portal that does not
// answer, an error of a call given up that comes during a newer round, Start
// pending while the program quits, the restore token, and the pointer events
// one at a time.
#include "platform/portal/PortalSession.h"
#include "FakePortal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace huetap::test {
namespace {

constexpr const char* kCaller = "huetap-under-test";

class PortalSessionTest : public ::testing::Test {
protected:
    PortalSessionTest()
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QLatin1String(kCaller))) {
        portal = std::make_unique<FakePortal>();
    }
    ~PortalSessionTest() override {
        session.reset();
        drain();
        portal.reset();
        QDBusConnection::disconnectFromBus(QLatin1String(kCaller));
    }
    // Lets the messages under way arrive (for checks that nothing more came).
    static void drain() {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    void make(PortalFeatures features = {}) {
        session = std::make_unique<PortalSession>(bus_, features);
        session->setStatusHandler([this](const DesktopStatus& s) { seen.push_back(s.state); });
        session->setStartedHandler([this](PortalSession::Started s) {
            started = true;
            streams = s.streams;
            fdValid = s.pipeWire.isValid();
        });
    }
    DesktopState state() const { return session->status().state; }
    bool settlesAt(DesktopState wanted) {
        return test::waitFor([&] { return state() == wanted; });
    }

    QDBusConnection bus_;
    std::unique_ptr<FakePortal> portal;
    std::unique_ptr<PortalSession> session;
    std::vector<DesktopState> seen;
    bool started = false;
    bool fdValid = false;
    std::vector<PortalStream> streams;
};

TEST_F(PortalSessionTest, GrantedSessionAsksInOrderAndStarts) {
    ASSERT_TRUE(portal->published());
    make({.remoteDesktopVersion = 1, .cursorModes = 7});
    session->start();
    EXPECT_EQ(state(), DesktopState::Asking);
    EXPECT_NE(session->status().text.find("share the screen"), std::string::npos);
    ASSERT_TRUE(settlesAt(DesktopState::Ready));
    ASSERT_TRUE(started);
    EXPECT_TRUE(fdValid);
    std::vector<QString> order;
    for (const auto& c : portal->calls)
        order.push_back(c.member);
    // The app id first (GNOME's global shortcuts need one), once per connection.
    EXPECT_EQ(order, (std::vector<QString>{"Register", "CreateSession", "SelectDevices",
                                           "SelectSources", "Start", "OpenPipeWireRemote"}));
    EXPECT_EQ(portal->last("SelectDevices")->options.value("types").toUInt(), 2u); // pointer
    // Version 1 cannot keep a grant: no persistence asked.
    EXPECT_FALSE(portal->last("SelectDevices")->options.contains("persist_mode"));
    const QVariantMap sources = portal->last("SelectSources")->options;
    EXPECT_EQ(sources.value("types").toUInt(), 1u); // monitors
    EXPECT_TRUE(sources.value("multiple").toBool());
    EXPECT_EQ(sources.value("cursor_mode").toUInt(), 4u); // metadata
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].node, 42u);
    EXPECT_TRUE(streams[0].hasPosition);
    EXPECT_EQ(streams[0].width, 1920);
    EXPECT_EQ(streams[0].height, 1080);
    EXPECT_EQ(seen, (std::vector<DesktopState>{DesktopState::Asking, DesktopState::Ready}));
}

TEST_F(PortalSessionTest, NoCursorMetadataWhereNotOffered) {
    make({.remoteDesktopVersion = 1, .cursorModes = 3});
    session->start();
    ASSERT_TRUE(settlesAt(DesktopState::Ready));
    EXPECT_FALSE(portal->last("SelectSources")->options.contains("cursor_mode"));
}

struct AnswerCase {
    const char* name;
    const char* method;
    uint32_t response;
    DesktopState state;
    const char* says;
};

class PortalAnswers : public PortalSessionTest, public ::testing::WithParamInterface<AnswerCase> {};

// A refusal or a failure at any step says so plainly, closes what was opened,
// and a new start asks again from the beginning.
TEST_P(PortalAnswers, RefusalOrFailureSaysSoAndStartAsksAgain) {
    const AnswerCase& c = GetParam();
    portal->responses[c.method] = c.response;
    make();
    session->start();
    ASSERT_TRUE(settlesAt(c.state));
    EXPECT_FALSE(started);
    EXPECT_NE(session->status().text.find(c.says), std::string::npos) << session->status().text;
    EXPECT_NE(session->status().text.find("Press START to ask again"), std::string::npos);
    const bool hadSession = QString(c.method) != "CreateSession";
    EXPECT_TRUE(waitFor([&] { return portal->closes == (hadSession ? 1 : 0); }));
    portal->responses.clear();
    session->start();
    ASSERT_TRUE(settlesAt(DesktopState::Ready));
    EXPECT_EQ(portal->count("CreateSession"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PortalAnswers,
    ::testing::Values(
        AnswerCase{"dialog_cancelled", "Start", 1, DesktopState::Refused, "dialog was cancelled"},
        AnswerCase{"start_failed", "Start", 2, DesktopState::Unavailable, "could not start"},
        AnswerCase{"no_session", "CreateSession", 2, DesktopState::Unavailable, "could not start"},
        AnswerCase{"sources_cancelled", "SelectSources", 1, DesktopState::Refused,
                   "could not be shown"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(PortalSessionTest, ScreenWithoutPointerIsARefusal) {
    portal->devicesGranted = 0;
    make();
    session->start();
    ASSERT_TRUE(settlesAt(DesktopState::Refused));
    EXPECT_FALSE(started);
    EXPECT_NE(session->status().text.find("not the pointer"), std::string::npos);
}

TEST_F(PortalSessionTest, SessionClosedFromOutsideEndsItAndSaysWhy) {
    make();
    session->start();
    ASSERT_TRUE(settlesAt(DesktopState::Ready));
    portal->closeFromOutside();
    ASSERT_TRUE(settlesAt(DesktopState::Ended));
    EXPECT_NE(session->status().text.find("ended the screen sharing"), std::string::npos);
    // Closed already: nothing to close; and no pointer event goes out now.
    session->movePointer(42, 10, 10);
    session->pressButton(0x110, true);
    drain();
    EXPECT_EQ(portal->closes, 0);
    EXPECT_EQ(portal->count("NotifyPointerMotionAbsolute"), 0);
}

TEST_F(PortalSessionTest, NoAnswerEndsInAMessageNotAHang) {
    portal->silent << "CreateSession";
    make();
    session->start();
    ASSERT_TRUE(waitFor([&] { return portal->count("CreateSession") == 1; }));
    session->answerTimedOut(); // the bounded wait is over
    EXPECT_EQ(state(), DesktopState::Unavailable);
    EXPECT_NE(session->status().text.find("did not answer"), std::string::npos);
}

// A call given up (timed out, or of a session that ended meanwhile) may still
// end in an error later: by then a newer round runs, and goes on.
struct LateErrorCase {
    const char* name;
    const char* method;
    bool timesOut; // else the session is closed from outside while the call waits
    DesktopState givenUp;
};

std::ostream& operator<<(std::ostream& os, const LateErrorCase& c) {
    return os << c.name;
}

class PortalLateErrors : public PortalSessionTest,
                         public ::testing::WithParamInterface<LateErrorCase> {};

TEST_P(PortalLateErrors, AnErrorOfAnEarlierRoundFailsNoNewerOne) {
    const LateErrorCase& c = GetParam();
    portal->failingLate << c.method;
    make();
    session->start();
    ASSERT_TRUE(waitFor([&] { return portal->count(c.method) == 1; }));
    if (c.timesOut)
        session->answerTimedOut();
    else
        portal->closeFromOutside();
    ASSERT_TRUE(settlesAt(c.givenUp));
    portal->failingLate.clear();
    session->start();
    ASSERT_TRUE(settlesAt(DesktopState::Ready));
    portal->sendLateErrors();
    // Pointer events go one at a time: the second goes out once the answer
    // to the first came, which the portal sent after the error.
    session->movePointer(42, 1, 1);
    session->movePointer(42, 2, 2);
    EXPECT_TRUE(waitFor([&] { return portal->count("NotifyPointerMotionAbsolute") == 2; }));
    EXPECT_EQ(state(), DesktopState::Ready) << session->status().text;
    EXPECT_EQ(portal->count("Close"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    LateErrors, PortalLateErrors,
    ::testing::Values(LateErrorCase{"create_session_timed_out", "CreateSession", true,
                                    DesktopState::Unavailable},
                      LateErrorCase{"pipewire_remote_of_an_ended_session", "OpenPipeWireRemote",
                                    false, DesktopState::Ended}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(PortalSessionTest, DialogIsNeverTimedOut) {
    portal->holdStart = true;
    make();
    session->start();
    ASSERT_TRUE(waitFor([&] { return portal->count("Start") == 1; })); // the dialog is up
    EXPECT_TRUE(session->startPending());
    session->answerTimedOut();
    EXPECT_EQ(state(), DesktopState::Asking);
    portal->answerStart(0);
    EXPECT_TRUE(settlesAt(DesktopState::Ready));
}

// xdg-desktop-portal-gnome 43 crashes when a session is closed while its
// dialog is up: quitting then leaves the session to the portal.
TEST_F(PortalSessionTest, QuitWhileStartPendingClosesNothing) {
    portal->holdStart = true;
    make();
    session->start();
    ASSERT_TRUE(waitFor([&] { return portal->count("Start") == 1; })); // the dialog is up
    EXPECT_TRUE(session->startPending());
    session->start(); // START again while the dialog is up asks nothing new
    session.reset();
    drain();
    EXPECT_EQ(portal->closesWhileStartHeld, 0);
    EXPECT_EQ(portal->count("CreateSession"), 1);
    EXPECT_EQ(portal->count("Close"), 0);
}

TEST_F(PortalSessionTest, QuitWhileRunningClosesTheSession) {
    make();
    session->start();
    ASSERT_TRUE(settlesAt(DesktopState::Ready));
    session.reset();
    EXPECT_TRUE(waitFor([&] { return portal->closes == 1; }));
}

TEST_F(PortalSessionTest, RestoreTokenOfferedIsUsedNextTime) {
    portal->restoreTokenGiven = "grant-1";
    make({.remoteDesktopVersion = 2, .cursorModes = 7});
    session->start();
    ASSERT_TRUE(settlesAt(DesktopState::Ready));
    const QVariantMap first = portal->last("SelectDevices")->options;
    EXPECT_EQ(first.value("persist_mode").toUInt(), 1u); // while the program runs
    EXPECT_FALSE(first.contains("restore_token"));
    EXPECT_EQ(session->restoreToken(), "grant-1");
    portal->closeFromOutside();
    ASSERT_TRUE(settlesAt(DesktopState::Ended));
    session->start();
    ASSERT_TRUE(settlesAt(DesktopState::Ready));
    EXPECT_EQ(portal->last("SelectDevices")->options.value("restore_token").toString(), "grant-1");
}

// Each pointer event waits for the answer to the one before: sent back to
// back, xdg-desktop-portal 1.16 reorders them.
TEST_F(PortalSessionTest, PointerEventsGoOutOneAtATimeInOrder) {
    make();
    session->start();
    ASSERT_TRUE(settlesAt(DesktopState::Ready));
    portal->holdNotify = true;
    const size_t before = portal->calls.size();
    session->movePointer(42, 300, 200);
    session->pressButton(0x110, true);
    session->pressButton(0x110, false);
    for (size_t n = 1; n <= 3; ++n) {
        ASSERT_TRUE(waitFor([&] { return portal->calls.size() == before + n; }));
        drain(); // nothing more comes before the answer
        EXPECT_EQ(portal->calls.size(), before + n);
        portal->answerNotify();
    }
    EXPECT_EQ(portal->calls[before].member, "NotifyPointerMotionAbsolute");
    EXPECT_EQ(portal->calls[before].arguments.value(2).toUInt(), 42u); // the stream's node
    EXPECT_EQ(portal->calls[before].arguments.value(3).toDouble(), 300.0);
    EXPECT_EQ(portal->calls[before + 1].arguments.value(3).toUInt(), 1u); // pressed
    EXPECT_EQ(portal->calls[before + 2].arguments.value(3).toUInt(), 0u); // released
}

} // namespace
} // namespace huetap::test
