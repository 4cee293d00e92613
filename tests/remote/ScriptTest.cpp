// Scripts over a private session bus: the settings read and written by key
// (all or nothing, with START's words), every refusal, the run's signals and
// properties, the one-off searches, jobs of a script's own, and the
// introspection data that the program installs.
#include "RemoteFixture.h"
#include "unit/search/SearchTestUtil.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QXmlStreamReader>

namespace huetap {

// What a script hears: the remote control's signals, one line each.
class SignalLog : public QObject {
    Q_OBJECT
public:
    // Subscribes on the connection that is passed in, filtered by the remote control's name, path
    // and interface. QtDBus finds the receiving slots by their text signatures, so a slot whose
    // parameters change needs the same change in its SLOT() here. The log has to exist before a
    // run begins, or the run's first lines are missed.
    explicit SignalLog(QDBusConnection& bus) {
        const QString s = remoteServiceName(), p = remoteObjectPath();
        bus.connect(s, p, s, QStringLiteral("Clicked"), this, SLOT(clicked(int, int, int)));
        bus.connect(s, p, s, QStringLiteral("RunEnded"), this, SLOT(ended(QString)));
        // Property changes are announced on the standard Properties interface, not on the remote
        // control's own, so this subscription names another interface than the two above.
        bus.connect(s, p, QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("PropertiesChanged"), this,
                    SLOT(changed(QString, QVariantMap, QStringList)));
    }
    // Pumps until `count` lines came.
    QStringList waitFor(int count) {
        // After pumpUntil's bound the lines that did come are returned, so a missing signal shows
        // up as a failed comparison with the lines in the message, not as a hang. Lines beyond
        // `count` that have already arrived are returned too.
        pumpUntil([&] { return lines.size() >= count; });
        return lines;
    }
    // Tests that watch several runs clear this between them, since waitFor() counts from the start
    // of the list.
    QStringList lines;

public slots:
    void clicked(int x, int y, int count) {
        lines << QStringLiteral("Clicked %1 %2 %3").arg(x).arg(y).arg(count);
    }
    void ended(const QString& reason) { lines << QStringLiteral("RunEnded ") + reason; }
    // One signal gives one line, however many properties it carries. QVariantMap iterates in key
    // order, so a start that changes both reads "Clicks=0 Running=true" whatever order they were
    // sent in.
    void changed(const QString&, const QVariantMap& values, const QStringList&) {
        QStringList shown;
        for (auto it = values.begin(); it != values.end(); ++it)
            shown << it.key() + QLatin1Char('=') + it.value().toString();
        lines << shown.join(QLatin1Char(' '));
    }
};

namespace {

using Args = QVariantMap;

// Marshals the numbers as one D-Bus structure of 32-bit integers. The number of fields makes the
// signature: four give (iiii), as a scope needs, and two give (ii), which the "wrong_struct" row
// uses to be refused.
QVariant ints(std::initializer_list<int32_t> fields) {
    QDBusArgument a;
    a.beginStructure();
    for (const int32_t f : fields)
        a << f;
    a.endStructure();
    return QVariant::fromValue(a);
}

// A value as a line of text: structures as (a,b,...).
QString show(const QVariant& v) {
    // QtDBus turns basic types such as i, b and s into plain variants, but leaves a structure as a
    // QDBusArgument that must be read field by field.
    if (v.userType() != qMetaTypeId<QDBusArgument>())
        return v.toString();
    // Has to be const: the const beginStructure() opens a structure for reading, the non-const one
    // starts writing a new one.
    const QDBusArgument a = v.value<QDBusArgument>();
    QStringList fields;
    a.beginStructure();
    while (!a.atEnd()) {
        // Fields are read as 32-bit integers, so this shows structures such as (ii) and (iiii) and
        // no others.
        int32_t n = 0;
        a >> n;
        fields << QString::number(n);
    }
    a.endStructure();
    return QLatin1Char('(') + fields.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The map is sorted by key, so equal settings give equal text. The tests compare whole states
// through this one line.
QString show(const QVariantMap& map) {
    QStringList lines;
    for (auto it = map.begin(); it != map.end(); ++it)
        lines << it.key() + QLatin1Char('=') + show(it.value());
    return lines.join(QLatin1Char(';'));
}

// Builds the file bytes of a bitmap from rows of pixels. Callers pass their colours through
// SwapRB, because the constants below have red in the low byte while the rows here take it in the
// high one: kRed, 0x0000FF, goes in as 0xFF0000.
std::vector<uint8_t> bmpOf(const std::vector<std::vector<uint32_t>>& pixels) {
    TBDBitmapData b;
    test::fill(b, pixels);
    return test::bmpFile({.width = b.Width(), .height = b.Height()},
                         std::vector<uint8_t>(b.Bits(), b.Bits() + b.Size()));
}

// A QByteArray travels as the D-Bus type ay, which the "image" key takes. The constructor copies
// the bytes, so a temporary vector may be passed.
QByteArray bytesOf(const std::vector<uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

constexpr uint32_t kRed = 0x0000FFu, kGreen = 0x00FF00u, kBlue = 0xFF0000u; // $00BBGGRR

// Adds to the fixture what a script does: calls with a dictionary, and property reads over the
// bus. The remote control is published before the test body runs, so the tests here need no
// publish() of their own.
class ScriptTest : public RemoteTest {
protected:
    // A fatal failure inside publish() leaves only publish() itself, but GoogleTest then skips the
    // test's body, so no test runs without a published remote control.
    ScriptTest() {
        publish();
        // The window away from the points the tests paint.
        form->move(500, 300);
    }
    // The answer's a{sv} arrives unread as a QDBusArgument and qdbus_cast unpacks it. The function
    // returns a value, which rules out ASSERT here, so an error is recorded with EXPECT and an
    // empty map is returned.
    QVariantMap settings() {
        const QDBusMessage reply = caller.answer("GetSettings");
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        if (reply.arguments().isEmpty())
            return {};
        return qdbus_cast<QVariantMap>(reply.arguments()[0].value<QDBusArgument>());
    }
    // fromValue() keeps the map together as a single argument of type a{sv}. The caller judges the
    // reply, as many tests want the refusal.
    QDBusMessage set(const Args& args) {
        return caller.answer("SetSettings", {QVariant::fromValue(args)});
    }
    QDBusMessage run(const Args& args) { return caller.answer("Run", {QVariant::fromValue(args)}); }
    // Reads through the standard Get call, whose answer is a variant within the message, hence the
    // extra unwrapping. Without an answer the result is an invalid QVariant, which converts to
    // false or 0.
    QVariant property(const char* name) {
        const QDBusMessage reply =
            caller.answer("Get", {remoteServiceName(), QString::fromLatin1(name)},
                          "org.freedesktop.DBus.Properties");
        return reply.arguments().isEmpty() ? QVariant()
                                           : reply.arguments()[0].value<QDBusVariant>().variant();
    }
    TfrmDefine& panel() { return *form->frmDefine; }
};

TEST_F(ScriptTest, EveryKeyIsReadAndWrittenAndARoundTripChangesNothing) {
    // The state of a fresh window, with the keys in alphabetical order. Times are in milliseconds
    // here, although the panel splits them over several boxes.
    EXPECT_EQ(show(settings()),
              "action=single;button=left;color=clBlack;interval_mode=fixed;interval_ms=10000;"
              "part_screen=false;random_ms=(100,5000);scope=(0,0,1024,768);similarity=100;"
              "start_hotkey=F2;stop_count=1;stop_hotkey=F3;stop_mode=command");

    // All thirteen keys change in one call, each to a value other than its default, so a key that
    // is read but not written would show in the comparison below.
    const QDBusMessage reply = set({{"color", "#FF0000"},
                                    {"similarity", 80},
                                    {"part_screen", true},
                                    {"scope", ints({10, 20, 300, 400})},
                                    {"button", "right"},
                                    {"action", "double"},
                                    {"stop_mode", "count"},
                                    {"stop_count", 7},
                                    {"start_hotkey", "F5"},
                                    {"stop_hotkey", "F6"},
                                    {"interval_mode", "random"},
                                    {"interval_ms", 3723400},
                                    {"random_ms", ints({300, 9000})}});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // What is read back is the panel's form of the value, not the script's: "#FF0000" returns as
    // clRed.
    EXPECT_EQ(show(settings()),
              "action=double;button=right;color=clRed;interval_mode=random;interval_ms=3723400;"
              "part_screen=true;random_ms=(300,9000);scope=(10,20,300,400);similarity=80;"
              "start_hotkey=F5;stop_count=7;stop_hotkey=F6;stop_mode=count");
    // The controls themselves, as the user sees them.
    TfrmDefine& f = panel();
    QStringList boxes;
    for (QLineEdit* e :
         {f.edColor, f.edSimilar, f.edColorL, f.edColorT, f.edColorR, f.edColorB, f.edStopTimes,
          f.edIntHour, f.edIntMinute, f.edIntSecond, f.edIntTen, f.lblRanB, f.lblRanE})
        boxes << e->text();
    // The interval of 3723400 ms is split over four boxes: 1 hour, 2 minutes, 3 seconds and 4
    // tenths (3600000 + 120000 + 3000 + 400). The random bounds use different units: the lower one
    // is in tenths, so 300 ms shows as 3, and the upper one in seconds, so 9000 ms shows as 9.
    EXPECT_EQ(boxes.join(' '), "clRed 80 10 20 300 400 7 1 2 3 4 3 9");
    EXPECT_TRUE(f.rbPart->isChecked() && f.rbStopClick->isChecked() && f.rbRandInt->isChecked());
    EXPECT_EQ(f.cbButton->currentIndex(), 1);
    EXPECT_EQ(f.cbClick->currentIndex(), 1);
    EXPECT_EQ(f.edCl->palette().color(QPalette::Base), QColor(255, 0, 0));
    // The hotkeys are registered anew: the new ones act.
    EXPECT_EQ(HotKeyStartVK, kKeyF1 + 4);
    EXPECT_EQ(HotKeyStopVK, kKeyF1 + 5);

    // Texts that the user typed stay as typed when a script puts back what
    // it read: minutes beyond 59, leading zeros.
    f.edIntMinute->setText("75");
    f.edStopTimes->setText("007");
    const QVariantMap saved = settings();
    ASSERT_EQ(set(saved).type(), QDBusMessage::ReplyMessage);
    // The hours box still holds 1, so an interval split afresh would turn 1 h 75 min into 2 h 15
    // min, and a count written afresh would turn 007 into 7. Unchanged boxes show that equal
    // values are not rewritten.
    EXPECT_EQ(f.edIntMinute->text(), "75");
    EXPECT_EQ(f.edStopTimes->text(), "007");
    EXPECT_EQ(show(settings()), show(saved));
}

TEST_F(ScriptTest, ABoxWithoutANumberIsLeftOutAndLeftAlone) {
    panel().edSimilar->setText("");
    const QVariantMap saved = settings();
    // An empty box has no value to report, so its key is absent instead of carrying a made-up
    // number. Only then can the map be sent back unchanged without filling the box.
    EXPECT_FALSE(saved.contains("similarity"));
    EXPECT_TRUE(saved.contains("color"));
    ASSERT_EQ(set(saved).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(panel().edSimilar->text(), "");
    // And it refuses no change elsewhere: the user is still typing there.
    EXPECT_EQ(set({{"button", "middle"}}).type(), QDBusMessage::ReplyMessage);
}

// START copies the panel into the controller's own fields, and the run works from that copy. A
// script may therefore prepare the next job while one is going.
TEST_F(ScriptTest, DuringARunThePanelChangesAndTheRunKeepsItsJob) {
    form->btnStart->click();
    ASSERT_TRUE(form->RunOn());
    ASSERT_EQ(set({{"interval_ms", 500}, {"color", "clRed"}}).type(), QDBusMessage::ReplyMessage);
    // 500 ms is 0 seconds and 5 tenths, so the seconds box drops to 0 while the running controller
    // below still has 10000.
    EXPECT_EQ(panel().edIntSecond->text(), "0");
    EXPECT_EQ(panel().edColor->text(), "clRed");
    EXPECT_EQ(form->FCtrl->FInterval, 10000);
    EXPECT_EQ(form->FCtrl->FColor, "clBlack");
    // The tick after the change is scheduled with the old interval, which shows that the timer
    // does not look at the panel either.
    timer().fire();
    EXPECT_EQ(timer().dueIn(), 10000);
    ASSERT_TRUE(caller.call("Stop"));
    form->btnStart->click(); // the next START takes them
    EXPECT_EQ(form->FCtrl->FInterval, 500);
}

// A choice that brings boxes into play is checked against what they hold,
// as START would check them.
TEST_F(ScriptTest, AModeIsRefusedWhenTheBoxesItBringsInWouldBe) {
    panel().lblRanB->setText("0");
    panel().lblRanE->setText("0");
    panel().edColorB->setText("0");
    // The zeros typed above belong to modes that are not chosen, the random interval and the
    // partial scope, so a change elsewhere goes through.
    EXPECT_EQ(set({{"button", "right"}}).type(), QDBusMessage::ReplyMessage);
    // Only the mode is sent, yet the error names random_ms: the call is judged by the state it
    // would lead to, with the boxes as they stand.
    QDBusMessage reply = set({{"interval_mode", "random"}});
    EXPECT_TRUE(reply.errorMessage().startsWith(
        "random_ms: Upper bound (seconds) of the random interval holds \"0\"; it needs more "
        "than 0"))
        << reply.errorMessage().toStdString();
    reply = set({{"part_screen", true}});
    EXPECT_TRUE(reply.errorMessage().startsWith(
        "scope: Bottom edge (B) of the search scope holds \"0\"; it needs a number greater "
        "than the top edge, 0"))
        << reply.errorMessage().toStdString();
    // Both refusals came before the mode was switched, so the fixed interval and the full screen
    // are still selected.
    EXPECT_TRUE(panel().rbFixInt->isChecked());
    EXPECT_TRUE(panel().rbFulll->isChecked());
}

TEST_F(ScriptTest, PropertiesAreReadOnlyAndUnknownCallsAreErrors) {
    const char* props = "org.freedesktop.DBus.Properties";
    QDBusMessage reply = caller.answer("GetAll", {remoteServiceName()}, props);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(show(qdbus_cast<QVariantMap>(reply.arguments()[0].value<QDBusArgument>())),
              "Clicks=0;Running=false");
    // Set takes the interface, the property's name and the value as a variant, hence the
    // QDBusVariant around the 5.
    reply = caller.answer(
        "Set",
        {remoteServiceName(), QStringLiteral("Clicks"), QVariant::fromValue(QDBusVariant(5))},
        props);
    EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.PropertyReadOnly");
    reply = caller.answer("Get", {remoteServiceName(), QStringLiteral("Colour")}, props);
    EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.UnknownProperty");
    // The arguments are part of how a method is matched: Start takes none, so Start with a number
    // counts as an unknown method and starts nothing.
    reply = caller.answer("Start", {42});
    EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.UnknownMethod");
    EXPECT_TRUE(form->btnStart->isEnabled());
    reply = caller.answer("Start", {}, "org.example.other");
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(form->btnStart->isEnabled());
}

// The job's image is the one of this call, not one decoded for an earlier run.
TEST_F(ScriptTest, EachRunSearchesForItsOwnImage) {
    // Two different patterns, each two pixels wide and one high. A hit is reported at left + width
    // / 2, so the first is clicked at 20 + 1 = 21 and the second at 300 + 1 = 301.
    screen->setPixel(20, 30, kRed);
    screen->setPixel(21, 30, kGreen);
    screen->setPixel(300, 40, kBlue);
    screen->setPixel(301, 40, kBlue);
    for (const auto& [pixels, x] :
         {std::pair<std::vector<uint32_t>, int32_t>{{SwapRB(kRed), SwapRB(kGreen)}, 21},
          {{SwapRB(kBlue), SwapRB(kBlue)}, 301}}) {
        // The limit of one click ends the run by itself. Without it the second Run of the loop
        // would be refused as busy.
        ASSERT_EQ(run({{"target", "image"}, {"image", bytesOf(bmpOf({pixels}))}, {"stop_count", 1}})
                      .type(),
                  QDBusMessage::ReplyMessage);
        screen->events.clear();
        // The first tick ends the wait and the second one clicks. The other runs in these tests
        // follow the same two steps.
        timer().fire();
        timer().fire();
        ASSERT_FALSE(screen->events.empty());
        EXPECT_EQ(screen->events.front().at.x, x);
    }
}

// One refused call. `args` is a function, so the arguments are built when the row's test runs and
// not while the table is set up. `words` need only occur somewhere in the message.
struct BadCall {
    const char* name;
    std::function<QList<QVariant>()> args;
    const char* words; // in the error's message
};

// Makes n distinct keys, k0 up to k(n-1), as equal ones would merge in the map. The table asks for
// 33, one more than a call may carry.
Args manyKeys(int n) {
    Args a;
    for (int i = 0; i < n; ++i)
        a.insert(QStringLiteral("k%1").arg(i), i);
    return a;
}

// An argument list with exactly one entry, the dictionary, as the remote control's methods that
// take a job or settings expect.
QList<QVariant> dict(const Args& a) {
    return {QVariant::fromValue(a)};
}

// clang-format 14 and 19 lay out the rows' lambdas differently.
// clang-format off
const BadCall kBadCalls[] = {
    {"unknown_key", [] { return dict({{"colour", "clRed"}}); }, "unknown key \"colour\""},
    {"wrong_type", [] { return dict({{"similarity", "80"}}); },
     "similarity: needs i (a 32-bit integer), not s"},
    {"wrong_struct", [] { return dict({{"scope", ints({1, 2})}}); },
     "scope: needs (iiii) (left, top, right, bottom), not (ii)"},
    {"out_of_range", [] { return dict({{"similarity", 250}}); },
     "similarity: Color similarity holds \"250\"; it needs a whole number from 60 to 100."},
    {"box_too_small", [] { return dict({{"scope", ints({0, 0, 10000, 10})}}); },
     "scope: Right edge (R) of the search scope holds \"10000\"; it needs a whole number from 0 "
     "to 9999."},
    {"scope_without_pixel",
     [] { return dict({{"part_screen", true}, {"scope", ints({10, 10, 10, 50})}}); },
     "scope: Right edge (R) of the search scope holds \"10\"; it needs a number greater than the "
     "left edge, 10, or the scope holds no pixel."},
    {"no_pause", [] { return dict({{"interval_ms", 0}}); },
     "interval_ms: Seconds of the fixed interval holds \"0\"; it needs more than 0"},
    {"no_tenths", [] { return dict({{"interval_ms", 1250}}); },
     "interval_ms: 1250 is no whole number of tenths of a second"},
    {"random_wrong_way",
     [] { return dict({{"interval_mode", "random"}, {"random_ms", ints({9000, 5000})}}); },
     "random_ms: Lower bound (1/10 S) of the random interval holds \"90\"; it needs at most 50 "
     "tenths, the upper bound of 5 seconds."},
    {"random_without_pause",
     [] { return dict({{"random_ms", ints({0, 0})}, {"interval_mode", "random"}}); },
     "random_ms: Upper bound (seconds) of the random interval holds \"0\""},
    {"stop_count_zero", [] { return dict({{"stop_count", 0}}); },
     "stop_count: Number of clicks to stop after holds \"0\"; it needs a whole number from 1 to "
     "99999."},
    {"bad_word", [] { return dict({{"button", "Left Button"}}); },
     "button: \"Left Button\" is none of: left, right, middle"},
    {"bad_hotkey", [] { return dict({{"start_hotkey", "F13"}}); }, "start_hotkey: \"F13\" is none"},
    {"bad_color", [] { return dict({{"color", "bluish"}}); }, "color: \"bluish\" is no colour"},
    {"all_or_nothing",
     [] { return dict({{"similarity", 80}, {"button", "right"}, {"stop_count", -1}}); },
     "stop_count: Number of clicks to stop after holds \"-1\""},
    {"long_string", [] { return dict({{"color", QString(300, 'x')}}); },
     "color: 300 characters; at most 256"},
    {"too_many_keys", [] { return dict(manyKeys(33)); }, "more than 32 keys"},
    {"not_a_dictionary", [] { return QList<QVariant>{42}; }, "SetSettings takes a{sv}, not \"i\""},
};
// clang-format on

class BadCallTest : public ScriptTest, public ::testing::WithParamInterface<BadCall> {};

// The state is compared as a whole, not just the offending key. That gives the "all_or_nothing"
// row its meaning: its similarity and button are valid, and neither may stay behind when the stop
// count of -1 is refused.
TEST_P(BadCallTest, IsAnErrorThatSaysWhyAndChangesNothing) {
    const QString before = show(settings());
    // Calls answer() directly instead of set(), because one row sends a plain integer in place of
    // a dictionary.
    const QDBusMessage reply = caller.answer("SetSettings", GetParam().args());
    ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_TRUE(reply.errorMessage().contains(QString::fromUtf8(GetParam().words)))
        << reply.errorMessage().toStdString();
    EXPECT_EQ(show(settings()), before);
}

// The row's name becomes part of the test's name, so names must be unique within the table and
// consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, BadCallTest, ::testing::ValuesIn(kBadCalls),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ScriptTest, BusyAndNotReadyAreRefusedWithTheReason) {
    // The colour pick-up.
    panel().btnCaptureColorClick();
    QDBusMessage reply = set({{"similarity", 80}});
    EXPECT_EQ(reply.errorName(), remoteServiceName() + ".Error.Busy");
    EXPECT_TRUE(reply.errorMessage().contains("pick-up")) << reply.errorMessage().toStdString();
    // Ends the pick-up, so that the next refusal can only come from the scope overlay.
    panel().StopCapture();

    // The scope overlay, answered from inside its modal loop.
    QTimer::singleShot(0, [&] {
        // Button1Click() below does not return while the overlay is open, so the call is made by a
        // timer that fires inside that loop. Closing the overlay afterwards lets the click return,
        // by which time `reply` is set.
        reply = set({{"similarity", 80}});
        if (QWidget* overlay = QApplication::activeModalWidget())
            overlay->close();
    });
    panel().Button1Click();
    EXPECT_EQ(reply.errorName(), remoteServiceName() + ".Error.Busy");
    EXPECT_TRUE(reply.errorMessage().contains("scope")) << reply.errorMessage().toStdString();
    // Neither of the two refused calls reached the panel.
    EXPECT_EQ(panel().edSimilar->text(), "100");

    // A consent still pending: what needs the screen says so; the panel
    // still takes settings.
    screen->announce({DesktopState::Asking, "Waiting for your consent to share the screen"});
    for (const auto& [method, args] :
         {std::pair<const char*, Args>{"FindColor", {{"color", "clRed"}}},
          std::pair<const char*, Args>{"Run", {{"target", "color"}, {"color", "clRed"}}}}) {
        reply = caller.answer(method, dict(args));
        EXPECT_EQ(reply.errorName(), remoteServiceName() + ".Error.NotReady") << method;
        // The message is the desktop's own status text, passed on word for word, so a script sees
        // the same reason as the user.
        EXPECT_EQ(reply.errorMessage(), "Waiting for your consent to share the screen");
    }
    EXPECT_TRUE(form->btnStart->isEnabled());
    EXPECT_EQ(set({{"similarity", 80}}).type(), QDBusMessage::ReplyMessage);

    // A run going: no second one.
    screen->announce({DesktopState::Ready, ""});
    // A run on the pointer without a stop count has no end of its own, so it is still on when the
    // second call comes.
    ASSERT_EQ(run({{"target", "pointer"}}).type(), QDBusMessage::ReplyMessage);
    reply = run({{"target", "pointer"}});
    EXPECT_EQ(reply.errorName(), remoteServiceName() + ".Error.Busy");
}

TEST_F(ScriptTest, ARunThatIsStoppedReachesItsLimitOrIsEndedByTheDesktop) {
    // Listens on the caller's connection, so the signals really cross the bus and are not
    // delivered within the program's own connection.
    SignalLog log(caller.bus());
    screen->setPixel(5, 6, kRed);
    EXPECT_EQ(property("Running").toBool(), false);

    // Stopped.
    ASSERT_EQ(run({{"target", "color"}, {"color", "clRed"}}).type(), QDBusMessage::ReplyMessage);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(property("Running").toBool(), true);
    timer().fire(); // the wait tick
    timer().fire(); // a click
    ASSERT_TRUE(caller.call("Stop"));
    // The order is fixed: a start announces both properties at once, a click sends Clicked before
    // the new count, and the end sends its reason before Running turns false. A script that hears
    // Running=false therefore already knows why.
    EXPECT_EQ(log.waitFor(5), QStringList({"Clicks=0 Running=true", "Clicked 5 6 1", "Clicks=1",
                                           "RunEnded stopped", "Running=false"}));
    EXPECT_TRUE(form->isVisible());
    // The count outlives the run. It goes back to 0 with the next start, as the first line of each
    // log shows.
    EXPECT_EQ(property("Clicks").toInt(), 1);

    // The limit.
    log.lines.clear();
    ASSERT_EQ(run({{"target", "color"}, {"color", "clRed"}, {"stop_count", 2}}).type(),
              QDBusMessage::ReplyMessage);
    // One wait tick and two clicks. No Stop is sent, so the end comes from the limit alone.
    timer().fire();
    timer().fire();
    timer().fire();
    // Seven lines: one for the start, two for each of the two clicks and two for the end.
    EXPECT_EQ(log.waitFor(7),
              QStringList({"Clicks=0 Running=true", "Clicked 5 6 1", "Clicks=1", "Clicked 5 6 2",
                           "Clicks=2", "RunEnded limit", "Running=false"}));
    EXPECT_EQ(property("Clicks").toInt(), 2);
    EXPECT_TRUE(form->btnStart->isEnabled());

    // Ended by the desktop, from the window's own START.
    log.lines.clear();
    // Runs started from the window are announced just like those started with Run. No tick is
    // fired here, so three lines are all there is.
    form->btnStart->click();
    screen->announce({DesktopState::Ended, "The desktop ended the sharing"});
    EXPECT_EQ(log.waitFor(3),
              QStringList({"Clicks=0 Running=true", "RunEnded desktop", "Running=false"}));

    // And the program closing during a run.
    screen->announce({DesktopState::Ready, ""});
    log.lines.clear();
    form->btnStart->click();
    form->close();
    // The start line is waited for but cut off, which leaves the two lines of the end. They still
    // go out after close(), because the fixture keeps the form and the remote control alive.
    EXPECT_EQ(log.waitFor(3).mid(1), QStringList({"RunEnded exit", "Running=false"}));
}

TEST_F(ScriptTest, FindsAColourAndAnImageButNeverInItsOwnWindows) {
    screen->setPixel(100, 200, kGreen);
    // Turns an answer into one text: "1 x y" for a hit, "0 -1 -1" for none, or the error's
    // message, so that one comparison covers all three.
    const auto found = [&](const char* method, const Args& a) {
        const QDBusMessage r = caller.answer(method, dict(a));
        if (r.type() != QDBusMessage::ReplyMessage)
            return r.errorMessage();
        const auto v = r.arguments();
        return QStringLiteral("%1 %2 %3").arg(v[0].toBool()).arg(v[1].toInt()).arg(v[2].toInt());
    };
    EXPECT_EQ(found("FindColor", {{"color", "#00FF00"}}), "1 100 200");
    // The right edge is exclusive: this scope covers the columns 0 to 99, and the green pixel in
    // column 100 is just outside.
    EXPECT_EQ(found("FindColor", {{"color", "#00FF00"}, {"scope", ints({0, 0, 100, 768})}}),
              "0 -1 -1");
    // The colour asked for has 240 for green where the screen has 255. At a similarity of 90 that
    // still counts as a match.
    EXPECT_EQ(found("FindColor", {{"color", "#00F000"}, {"similarity", 90}}), "1 100 200");
    EXPECT_TRUE(screen->events.empty()); // no click, no move

    // Under the window: not found; the window's pixels are no target.
    const QRect w = form->frameGeometry();
    screen->resize(1024, 768, 0xFFFFFFu);
    screen->fillRect(w.left(), w.top(), w.width(), w.height(), kBlue);
    EXPECT_EQ(found("FindColor", {{"color", "clBlue"}}), "0 -1 -1");

    // A checkered square of 2 by 2. Painted with its corner at 20, 30 below, it is found at its
    // middle: 20 + 2 / 2 and 30 + 2 / 2.
    const auto image =
        bytesOf(bmpOf({{SwapRB(kRed), SwapRB(kGreen)}, {SwapRB(kGreen), SwapRB(kRed)}}));
    screen->setPixel(20, 30, kRed);
    screen->setPixel(21, 30, kGreen);
    screen->setPixel(20, 31, kGreen);
    screen->setPixel(21, 31, kRed);
    EXPECT_EQ(found("FindImage", {{"image", image}}), "1 21 31");
    // The data begins like a bitmap file but is none. Only the start of the message is compared,
    // the key it blames.
    EXPECT_EQ(found("FindImage", {{"image", QByteArray("BMnot really")}}).left(7), "image: ");
    EXPECT_EQ(found("FindImage", {{"color", "clRed"}}).left(12), "unknown key ");
}

// The window's place holds the image too (its swatch, say): FindImage and a
// run's image tick both take the first place clear of the window, even one
// that only reaches into it; hidden again, the window's place is searched.
TEST_F(ScriptTest, AnImageIsNeverFoundInTheProgramsOwnWindows) {
    // Cut to the screen, since a window may reach beyond its edge and the pixels painted below
    // must lie on it.
    const QRect w = form->frameGeometry() & QRect(0, 0, 1024, 768);
    // The patch that is to be found spans the columns right() + 6 to right() + 9, which must still
    // be on the screen.
    ASSERT_LT(w.right() + 10, 1024);
    screen->resize(1024, 768, 0xFFFFFFu);
    screen->fillRect(w.left(), w.top(), w.width(), w.height(), kBlue);
    // QRect::right() is the last column inside, so this patch has two columns in the window and
    // two outside. Three white columns then separate it from the next patch, so no match can arise
    // across the gap.
    screen->fillRect(w.right() - 1, w.top() + 20, 4, 4, kBlue); // straddles the window's edge
    screen->fillRect(w.right() + 6, w.top() + 20, 4, 4, kBlue);
    const QVariant image = bytesOf(
        bmpOf(std::vector<std::vector<uint32_t>>(4, std::vector<uint32_t>(4, SwapRB(kBlue)))));
    const QDBusMessage r = caller.answer("FindImage", dict({{"image", image}}));
    ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    const QList<QVariant> at = r.arguments();
    // The middle of the 4 by 4 patch beside the window: 6 + 2 columns past the edge and 20 + 2
    // rows below the top.
    const ScreenPoint outside{w.right() + 8, w.top() + 22};
    EXPECT_EQ((ScreenPoint{at[1].toInt(), at[2].toInt()}), outside);

    ASSERT_EQ(run({{"target", "image"}, {"image", image}}).type(), QDBusMessage::ReplyMessage);
    // Run hides the window, so it is brought back through the tray. Otherwise there would be
    // nothing for the tick to avoid.
    form->WMTrayNotify(QSystemTrayIcon::Trigger); // shown during the run
    ASSERT_TRUE(form->isVisible());
    timer().fire();
    timer().fire();
    EXPECT_EQ(screen->cursor, outside);
    form->WMTrayNotify(QSystemTrayIcon::Trigger);
    ASSERT_FALSE(form->isVisible());
    timer().fire();
    // With the window hidden, the first match is the 4 by 4 corner of its old place, whose middle
    // is two pixels in from the left and the top.
    EXPECT_EQ(screen->cursor, (ScreenPoint{w.left() + 2, w.top() + 2}));
    EXPECT_EQ(form->FCtrl->FCount, 2);
}

// Where the desktop does not say where the window is (Wayland), a search
// finds it by its own pixels in its picture, wherever it shows there:
// FindColor, FindImage and a run's tick pass over its swatch, which holds the
// colour they look for. Hidden, its old pixels are searched as any others.
// The fake copies its pixels, or lends them as a screen does.
class UnplacedWindow : public ScriptTest, public ::testing::WithParamInterface<bool> {
protected:
    QString found(const char* method, const Args& a) {
        const QDBusMessage r = caller.answer(method, dict(a));
        if (r.type() != QDBusMessage::ReplyMessage)
            return r.errorMessage();
        const auto v = r.arguments();
        return QStringLiteral("%1 %2 %3").arg(v[0].toBool()).arg(v[1].toInt()).arg(v[2].toInt());
    }
    // The window as it renders now, drawn on the screen with its top-left
    // corner at `at`; the first pixel of `colour` in it (-1, -1: none).
    QPoint paintWindowAt(const QPoint& at, uint32_t colour) {
        // grab() lets Qt render the form itself, so the picture matches what the program can
        // compare with, including the swatch in its present colour. The window's frame is not part
        // of it.
        const QImage shown = form->grab().toImage();
        QPoint first(-1, -1);
        // Goes row by row from the top, so `first` is the hit that a search in the same order
        // would meet first. The end of the test relies on this.
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                // QImage gives alpha, red, green and blue from the high byte down. The alpha is
                // masked off and red and blue change places to match the fake screen.
                const uint32_t c = SwapRB(shown.pixel(x, y) & 0xFFFFFFu);
                screen->setPixel(at.x() + x, at.y() + y, c);
                if (c == colour && first.x() < 0)
                    first = at + QPoint(x, y);
            }
        return first;
    }
};

TEST_P(UnplacedWindow, IsFoundByItsPixelsAndPassedOver) {
    screen->lendPixels(GetParam());
    form->SetPlacesKnown(false);
    // Colours the swatch green, so the window itself now holds the colour that the searches look
    // for.
    ASSERT_EQ(set({{"color", "#00FF00"}}).type(), QDBusMessage::ReplyMessage);
    screen->resize(1024, 768, 0xFFFFFFu);
    const QPoint at(37, 23); // not where Qt has it
    // If both places agreed, a search that trusted Qt's position would pass as well.
    ASSERT_NE(form->geometry().topLeft(), at);
    const QPoint swatch = paintWindowAt(at, kGreen);
    ASSERT_GE(swatch.x(), 0) << "the swatch shows no green";
    // Below the painted window, hence later in the search order than the swatch. A search that
    // failed to pass over the window would answer with the swatch instead.
    const QPoint target(at.x() + 10, at.y() + form->height() + 20);
    // The target must not lie where Qt believes the window to be either, or a miss there could
    // have another cause.
    ASSERT_FALSE(form->frameGeometry().contains(target));
    ASSERT_LT(target.y() + 4, 768);
    screen->fillRect(target.x(), target.y(), 4, 4, kGreen);
    const QString answer = QStringLiteral("1 %1 %2").arg(target.x()).arg(target.y());
    EXPECT_EQ(found("FindColor", {{"color", "#00FF00"}}), answer);
    EXPECT_EQ(found("FindColor", {{"color", "#00F000"}, {"similarity", 90}}), answer);
    const QVariant image = bytesOf(
        bmpOf(std::vector<std::vector<uint32_t>>(4, std::vector<uint32_t>(4, SwapRB(kGreen)))));
    EXPECT_EQ(found("FindImage", {{"image", image}}),
              QStringLiteral("1 %1 %2").arg(target.x() + 2).arg(target.y() + 2));

    ASSERT_EQ(run({{"target", "color"}, {"color", "#00FF00"}}).type(), QDBusMessage::ReplyMessage);
    form->WMTrayNotify(QSystemTrayIcon::Trigger); // shown during the run, its panel greyed
    ASSERT_TRUE(form->isVisible());
    // The panel is greyed during a run, so the window now renders differently and the picture
    // painted earlier would no longer match it.
    paintWindowAt(at, kGreen);
    timer().fire();
    timer().fire();
    EXPECT_EQ(screen->cursor, (ScreenPoint{target.x(), target.y()}));
    form->WMTrayNotify(QSystemTrayIcon::Trigger);
    ASSERT_FALSE(form->isVisible());
    timer().fire();
    // The painted pixels are still on the screen, but with the window hidden nothing is left out,
    // and the swatch comes before the target.
    EXPECT_EQ(screen->cursor, (ScreenPoint{swatch.x(), swatch.y()}));
}

INSTANTIATE_TEST_SUITE_P(Screens, UnplacedWindow, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "lent" : "copied"; });

struct RunCase {
    const char* name;
    Args job;
    std::vector<FakeDesktop::Event> events; // of the first click
};

using E = FakeDesktop::Event;

// The expected events follow from the screen that the test paints and from its pointer at 7, 8. In
// the scoped row the green pixel at 21, 30 would come first, but the scope begins at 50, 50, so
// 100, 200 is hit. Its action "down" sends no release of the right button before the pointer goes
// back and clicks with the left one.
const RunCase kRuns[] = {
    {"pointer",
     {{"target", "pointer"}, {"button", "middle"}},
     {{E::Move, 0, {7, 8}},
      {E::Button, kMouseMiddleDown, {7, 8}},
      {E::Button, kMouseMiddleUp, {7, 8}}}},
    {"point_and_back",
     {{"target", "point"}, {"point", ints({30, 40})}, {"after_click", "return"}},
     {{E::Move, 0, {30, 40}},
      {E::Button, kMouseLeftDown, {30, 40}},
      {E::Button, kMouseLeftUp, {30, 40}},
      {E::Move, 0, {7, 8}}}},
    {"color_in_scope_back_and_click",
     {{"target", "color"},
      {"color", "#00FF00"},
      {"scope", ints({50, 50, 200, 300})},
      {"button", "right"},
      {"action", "down"},
      {"after_click", "return_and_click"}},
     {{E::Move, 0, {100, 200}},
      {E::Button, kMouseRightDown, {100, 200}},
      {E::Move, 0, {7, 8}},
      {E::Button, kMouseLeftDown, {7, 8}},
      {E::Button, kMouseLeftUp, {7, 8}}}},
    {"image_double",
     {{"target", "image"},
      {"image", bytesOf(bmpOf({{SwapRB(kRed), SwapRB(kGreen)}}))},
      {"action", "double"}},
     {{E::Move, 0, {21, 30}},
      {E::Button, kMouseLeftDown, {21, 30}},
      {E::Button, kMouseLeftUp, {21, 30}},
      {E::Button, kMouseLeftDown, {21, 30}},
      {E::Button, kMouseLeftUp, {21, 30}}}},
};

class RunTest : public ScriptTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RunTest, ClicksAsTheJobSays) {
    screen->setPixel(100, 200, kGreen);
    screen->setPixel(20, 30, kRed);
    screen->setPixel(21, 30, kGreen);
    screen->setCursorPos(7, 8);
    // Cleared once the pointer is in place, so that the list holds the job's own events and
    // nothing from the setup.
    screen->events.clear();
    const QDBusMessage reply = run(GetParam().job);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    timer().fire();
    timer().fire();
    const std::vector<E> events = screen->events;
    // Compares the complete list, so an extra event or another order fails too.
    EXPECT_EQ(events, GetParam().events);
    // A double click sends two presses and two releases, yet counts as one.
    EXPECT_EQ(form->FCtrl->FCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Targets, RunTest, ::testing::ValuesIn(kRuns),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ScriptTest, RunStartsAtATimeOfDayOrAfterSomeSeconds) {
    // Two seconds before noon by the fake clock, which moves only when the test sets it.
    screen->setTimeOfDayMs((11 * 3600 + 59 * 60 + 58) * 1000);
    ASSERT_EQ(run({{"target", "pointer"}, {"start_at", "12:00"}}).type(),
              QDBusMessage::ReplyMessage);
    timer().fire();
    timer().fire();
    // Two ticks have passed but the clock has not moved: a start by time of day goes by the clock
    // and not by the number of ticks.
    EXPECT_FALSE(form->FCtrl->FRunning); // 11:59:58: still waiting
    screen->setTimeOfDayMs(12 * 3600 * 1000);
    timer().fire();
    EXPECT_TRUE(form->FCtrl->FRunning);
    ASSERT_TRUE(caller.call("Stop"));

    // Here the ticks themselves are counted. After two of them the run still waits, the third
    // starts it, and the next one is then due after the job's interval of 500 ms.
    ASSERT_EQ(run({{"target", "pointer"}, {"start_after_s", 3}, {"interval_ms", 500}}).type(),
              QDBusMessage::ReplyMessage);
    timer().fire();
    timer().fire();
    EXPECT_FALSE(form->FCtrl->FRunning);
    timer().fire();
    EXPECT_TRUE(form->FCtrl->FRunning);
    EXPECT_EQ(timer().dueIn(), 500);
}

// clang-format 14 and 19 lay out the rows' lambdas differently.
// clang-format off
const BadCall kBadRuns[] = {
    {"no_target", [] { return dict({{"color", "clRed"}}); }, "target: missing"},
    {"no_color", [] { return dict({{"target", "color"}}); }, "color: missing"},
    {"key_of_another_target",
     [] { return dict({{"target", "pointer"}, {"scope", ints({0, 0, 9, 9})}}); },
     "target: \"pointer\" takes no key \"scope\""},
    {"both_intervals",
     [] {
         // Neither key takes precedence over the other: a job that names both is refused.
         return dict({{"target", "pointer"}, {"interval_ms", 100}, {"random_ms", ints({0, 9})}});
     },
     "give interval_ms or random_ms, not both"},
    {"no_pause", [] { return dict({{"target", "pointer"}, {"interval_ms", 0}}); },
     "interval_ms: 0 is out of range"},
    {"bad_time", [] { return dict({{"target", "pointer"}, {"start_at", "25:00"}}); },
     "start_at: \"25:00\" is no time of day"},
    {"empty_scope",
     [] { return dict({{"target", "color"}, {"color", "clRed"}, {"scope", ints({5, 5, 5, 9})}}); },
     "scope: (5, 5, 5, 9) holds no pixel"},
    {"bad_image", [] { return dict({{"target", "image"}, {"image", QByteArray(10, 'x')}}); },
     "image: "},
};
// clang-format on

class BadRunTest : public ScriptTest, public ::testing::WithParamInterface<BadCall> {};

TEST_P(BadRunTest, IsRefusedAndNothingStarts) {
    const QDBusMessage reply = caller.answer("Run", GetParam().args());
    ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_TRUE(reply.errorMessage().contains(QString::fromUtf8(GetParam().words)))
        << reply.errorMessage().toStdString();
    EXPECT_TRUE(form->btnStart->isEnabled());
    EXPECT_TRUE(form->isVisible());
    // No timer exists at all, so the refusal came before the controller set anything up, and not
    // by stopping a run that had begun.
    EXPECT_FALSE(form->FCtrl->FTimer);
}

INSTANTIATE_TEST_SUITE_P(Table, BadRunTest, ::testing::ValuesIn(kBadRuns),
                         [](const auto& row) { return std::string(row.param.name); });

// The members of the interface as lines: "method Run", "arg job a{sv} in" ...
QStringList membersOf(const QString& xml) {
    // Lists the elements in document order, so an arg line follows the method or signal it belongs
    // to. A missing attribute leaves an empty field: a property has no direction, hence the two
    // spaces in "property Clicks i  read".
    QXmlStreamReader r(xml);
    QStringList lines;
    bool ours = false;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = r.attributes();
        // Each interface element switches the flag anew, so the members of the standard interfaces
        // in the same document are left out. Annotations are skipped as well and may differ
        // between the two texts.
        if (r.name() == QLatin1String("interface"))
            ours = a.value("name") == remoteServiceName();
        else if (ours && r.name() != QLatin1String("annotation"))
            lines << QStringList({r.name().toString(), a.value("name").toString(),
                                  a.value("type").toString(), a.value("direction").toString(),
                                  a.value("access").toString()})
                         .join(' ')
                         .trimmed();
    }
    return lines;
}

TEST_F(ScriptTest, ExportsWhatTheInstalledInterfaceFileSays) {
    QFile file(HUETAP_INTERFACE_FILE);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList installed = membersOf(QString::fromUtf8(file.readAll()));
    const QDBusMessage reply =
        caller.answer("Introspect", {}, "org.freedesktop.DBus.Introspectable");
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    // The lists are compared in order, so moving a member in the installed file alone fails the
    // test just as a changed type does.
    EXPECT_EQ(membersOf(reply.arguments()[0].toString()), installed);
    // Two empty lists would be equal too. These samples prove that the file was parsed and that
    // the interface was found in it.
    for (const char* m : {"method GetSettings", "method Run", "property Clicks i  read",
                          "signal RunEnded", "arg job a{sv} in"})
        EXPECT_TRUE(installed.contains(m)) << m;
}

} // namespace
} // namespace huetap

#include "ScriptTest.moc"
