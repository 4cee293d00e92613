// The real program on a private headless sway, started and stopped over
// D-Bus, driven through a virtual pointer of the test's own: the colour
// pick-up on the frozen picture, then a run that clicks the first pixel of
// that colour in a test client; then the same on a second output at scale 2.
//   wayland_program <huetap>   (under dbus-run-session and with-sway.sh)
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include "Product.h"
#include "WaylandTestClient.h"
#include "platform/wayland/WaylandDesktop.h"
#include "support/Wait.h"

#include <cstdio>
#include <memory>
#include <optional>

namespace huetap {
namespace {

using test::waitFor;
using test::WaylandTestClient;

const QString gProgram = QStringLiteral(HUETAP_EXE);

const QString kId = QString::fromUtf8(kAppId);
const QString kIdleTitle = QStringLiteral("Huetap 2.6.4");
constexpr uint32_t kFill = 0x30C050, kTarget = 0xB45F2A; // 0xRRGGBB
// The target square, the only place of its colour: its top-left pixel is the
// first pixel of the colour.
constexpr int32_t kSqX = 100, kSqY = 50;

// Places in the main window from its top-left corner (menu bar included).
namespace at {
constexpr ScreenPoint captureColour{58, 65};
constexpr ScreenPoint colourSwatch{144, 55};
constexpr ScreenPoint randomInterval{267, 305}; // its radio button
constexpr ScreenPoint fixedInterval{25, 305};   // its radio button
} // namespace at

uint32_t colourValue(uint32_t rgb) { // $00BBGGRR
    return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

struct SwayWindow {
    QString title;
    ScreenPoint at;
    bool fullscreen = false;
};

void collect(const QJsonObject& node, std::vector<SwayWindow>& into) {
    if (node.value("app_id").toString() == kId && node.value("visible").toBool()) {
        const QJsonObject rect = node.value("rect").toObject();
        into.push_back({node.value("name").toString(),
                        {rect.value("x").toInt(), rect.value("y").toInt()},
                        node.value("fullscreen_mode").toInt() != 0});
    }
    for (const char* list : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(list).toArray())
            collect(child.toObject(), into);
}

// The program's windows that sway shows.
std::vector<SwayWindow> shownWindows() {
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"), {"-t", "get_tree"});
    swaymsg.waitForFinished(10000);
    std::vector<SwayWindow> windows;
    collect(QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object(), windows);
    return windows;
}

std::optional<SwayWindow> mainWindow() {
    for (const SwayWindow& w : shownWindows())
        if (w.title.startsWith(kIdleTitle))
            return w;
    return std::nullopt;
}

// The frozen pictures shown full screen.
int picturesShown() {
    int shown = 0;
    for (const SwayWindow& w : shownWindows())
        shown += w.fullscreen ? 1 : 0;
    return shown;
}

bool pictureShown() {
    return picturesShown() > 0;
}

// What sway shows of the program, for a failure's message.
std::string describeShown() {
    std::string text;
    for (const SwayWindow& w : shownWindows())
        text += "'" + w.title.toStdString() + "' at " + std::to_string(w.at.x) + "," +
                std::to_string(w.at.y) + (w.fullscreen ? " full screen; " : "; ");
    return text.empty() ? "nothing" : text;
}

// A method of the program's remote control (Start(), Stop(), SetSettings()
// ...); false on a D-Bus error.
bool callRemote(const char* method, const QVariantList& args = {}) {
    const QString path = QLatin1Char('/') + QString(kId).replace('.', '/');
    QDBusMessage call = QDBusMessage::createMethodCall(kId, path, kId, method);
    call.setArguments(args);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

// What a script's FindColor answers for a colour in a scope (left, top,
// right, bottom): "found x y", or the error.
std::string colourFoundByScript(const QString& colour, const ScreenRect& scope) {
    const QString path = QLatin1Char('/') + QString(kId).replace('.', '/');
    QDBusMessage call = QDBusMessage::createMethodCall(kId, path, kId, "FindColor");
    QDBusArgument edges;
    edges.beginStructure();
    edges << scope.left << scope.top << scope.right << scope.bottom;
    edges.endStructure();
    call.setArguments({QVariantMap{{QStringLiteral("color"), colour},
                                   {QStringLiteral("scope"), QVariant::fromValue(edges)}}});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    const QVariantList v = reply.arguments();
    if (reply.type() != QDBusMessage::ReplyMessage || v.size() != 3)
        return reply.errorMessage().toStdString();
    return QStringLiteral("%1 %2 %3")
        .arg(v[0].toBool() ? "found" : "none")
        .arg(v[1].toInt())
        .arg(v[2].toInt())
        .toStdString();
}

class ProgramOnSway : public ::testing::Test {
protected:
    // Our virtual pointer first: sway now and then shows a window mapped just
    // before a seat's first pointer appears as nothing.
    static void SetUpTestSuite() {
        std::string error;
        driver_ = openWaylandDesktop(error).release();
        ASSERT_TRUE(driver_) << error;
        target_ = new WaylandTestClient(
            "HEADLESS-1", {"--tiled", "--hide-cursor", "--fill", "30C050", "--square",
                           QString::number(kSqX), QString::number(kSqY), "40", "30", "B45F2A"});
    }
    static void TearDownTestSuite() {
        delete target_;
        delete driver_;
    }
    void SetUp() override {
        ASSERT_TRUE(driver_ && target_->ready());
        ASSERT_TRUE(waitFor([] {
            return driver_->pixel(kSqX, kSqY) == colourValue(kTarget) &&
                   driver_->pixel(kSqX - 1, kSqY) == colourValue(kFill);
        })) << "the test client never showed";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM"); // the program chooses
        program_.setProcessEnvironment(env);
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
        program_.start(gProgram, {});
        ASSERT_TRUE(program_.waitForStarted(10000)) << gProgram.toStdString();
        ASSERT_TRUE(waitFor([&] { return (main_ = mainWindow()).has_value(); }))
            << "no window " << kIdleTitle.toStdString();
    }
    void TearDown() override {
        program_.kill();
        program_.waitForFinished(5000);
    }

    ScreenPoint control(ScreenPoint offset) const {
        return {main_->at.x + offset.x, main_->at.y + offset.y};
    }
    void pointTo(ScreenPoint p) { ASSERT_TRUE(driver_->setCursorPos(p.x, p.y)); }
    void clickAt(ScreenPoint p) {
        ASSERT_NO_FATAL_FAILURE(pointTo(p));
        ASSERT_TRUE(driver_->mouseEvent(kMouseLeftDown, p.x, p.y));
        ASSERT_TRUE(driver_->mouseEvent(kMouseLeftUp, p.x, p.y));
    }
    // A click on a radio button, seen when its indicator changes.
    void clickRadio(ScreenPoint offset) {
        const ScreenPoint p = control(offset);
        const uint32_t before = driver_->pixel(p.x, p.y);
        ASSERT_NO_FATAL_FAILURE(clickAt(p));
        ASSERT_TRUE(waitFor([&] { return driver_->pixel(p.x, p.y) != before; }))
            << "the radio button did not take the click";
    }
    // sway lists a picture some time before it takes pointer events: until
    // then the window below sees the pointer. Once that window has nothing
    // more of it (or was left), a click goes to the picture.
    void waitForThePictureToTakeThePointer(WaylandTestClient& below, ScreenPoint at) {
        while (!below.waitForLine({""}, 300).empty()) {
        } // what it saw before
        bool taken = false;
        for (int attempt = 0; attempt < 30 && !taken; ++attempt) {
            ASSERT_NO_FATAL_FAILURE(pointTo({at.x + attempt % 2, at.y}));
            const std::string seen = below.waitForLine({"enter", "motion", "leave"}, 1000);
            taken = seen.empty() || seen.rfind("leave", 0) == 0;
        }
        ASSERT_TRUE(taken) << "the window below kept the pointer";
    }
    // Random intervals (0.1 to 5 s) rather than the fixed 10 s, and the
    // target square's colour taken on the frozen picture, up to the swatch
    // showing it.
    void takeTheSquaresColour() {
        ASSERT_NO_FATAL_FAILURE(clickRadio(at::randomInterval));
        ASSERT_NO_FATAL_FAILURE(clickAt(control(at::captureColour)));
        ASSERT_TRUE(waitFor(pictureShown)) << "no frozen picture";
        ASSERT_NO_FATAL_FAILURE(
            waitForThePictureToTakeThePointer(*target_, {kSqX + 20, kSqY + 10}));
        ASSERT_NO_FATAL_FAILURE(clickAt({kSqX + 20, kSqY + 10}));
        ASSERT_TRUE(waitFor([] { return !pictureShown(); }))
            << "the click did not close the picture";
        const ScreenPoint swatch = control(at::colourSwatch);
        EXPECT_TRUE(waitFor([&] {
            return driver_->pixel(swatch.x, swatch.y) == colourValue(kTarget);
        })) << "the swatch does not show the colour taken";
    }
    // The same, and the test's own clicks read away.
    void pickTheSquaresColour() {
        ASSERT_NO_FATAL_FAILURE(takeTheSquaresColour());
        ASSERT_NO_FATAL_FAILURE(pointTo({5, 5}));
        while (!target_->waitForLine({"button"}, 300).empty()) {
        }
    }
    // The position of the next left press in the target (where the pointer
    // last entered or moved to); nullopt when none came.
    std::optional<ScreenPoint> nextLeftPress() {
        for (;;) {
            const std::string line = target_->waitForLine({"enter", "motion", "button"}, 15000);
            if (line.empty())
                return std::nullopt;
            int x = 0, y = 0;
            if (line[0] != 'b' && std::sscanf(line.c_str(), "%*s %d %d", &x, &y) == 2)
                pointerAt_ = ScreenPoint{x, y};
            else if (line == "button 272 1")
                return pointerAt_;
        }
    }

    static Desktop* driver_;
    static WaylandTestClient* target_;
    QProcess program_;
    std::optional<SwayWindow> main_;
    ScreenPoint pointerAt_{-1, -1};
};

Desktop* ProgramOnSway::driver_ = nullptr;
WaylandTestClient* ProgramOnSway::target_ = nullptr;

TEST_F(ProgramOnSway, PicksOnTheFrozenPictureClicksTheColourAndStopsOverDBus) {
    EXPECT_EQ(main_->title, kIdleTitle);
    ASSERT_NO_FATAL_FAILURE(pickTheSquaresColour());

    ASSERT_TRUE(callRemote("Start"));
    EXPECT_TRUE(waitFor([] { return !mainWindow(); })) << "the window did not hide";
    for (int click = 0; click < 2; ++click) {
        const std::optional<ScreenPoint> at = nextLeftPress();
        ASSERT_TRUE(at) << "click " << click << " never came";
        EXPECT_EQ(*at, (ScreenPoint{kSqX, kSqY})) << "click " << click;
    }

    ASSERT_TRUE(callRemote("Stop"));
    ASSERT_TRUE(waitFor([&] { return (main_ = mainWindow()).has_value(); }))
        << "the window did not come back";
    EXPECT_TRUE(waitFor([&] { return (main_ = mainWindow()) && main_->title == kIdleTitle; }))
        << main_->title.toStdString();
    // Longer than the longest random interval: a run still going would click.
    EXPECT_EQ(target_->waitForLine({"button 272 1"}, 6000), "");
}

// While the window shows, its swatch holds the colour a script set; sway
// does not tell the program where the window is, yet a script's FindColor
// passes over it: below the window's top edge only the swatch has that colour.
TEST_F(ProgramOnSway, FindColorPassesOverTheShownWindow) {
    ASSERT_TRUE(callRemote("SetSettings", {QVariantMap{{QStringLiteral("color"), "#B45F2A"}}}));
    const ScreenPoint swatch = control(at::colourSwatch);
    ASSERT_TRUE(waitFor([&] { return driver_->pixel(swatch.x, swatch.y) == colourValue(kTarget); }))
        << "the swatch does not show the colour";
    EXPECT_EQ(colourFoundByScript("#B45F2A", {0, main_->at.y, 1920, 1080}), "none -1 -1");
    EXPECT_EQ(colourFoundByScript("#B45F2A", {0, 0, 1920, 1080}), "found 100 50");
}

// Right after the pick-up a script sees the screen as it is now: the swatch
// the test already sees in the colour taken (a scope of the swatch alone,
// too small to find the window in and pass it over).
TEST_F(ProgramOnSway, FindColorRightAfterThePickUpSeesTheScreenAsItIs) {
    ASSERT_NO_FATAL_FAILURE(takeTheSquaresColour());
    const ScreenPoint swatch = control(at::colourSwatch);
    EXPECT_EQ(colourFoundByScript("#B45F2A", {swatch.x, swatch.y, swatch.x + 1, swatch.y + 1}),
              QStringLiteral("found %1 %2").arg(swatch.x).arg(swatch.y).toStdString());
}

// "Button Down" leaves the button down between clicks; Stop() over D-Bus
// lets go of it, and sway gives the pointer back: a click on the window
// lands there again.
TEST_F(ProgramOnSway, StopOverDBusLetsGoOfAHeldButton) {
    ASSERT_NO_FATAL_FAILURE(pickTheSquaresColour());
    // "Button Down" set through the scripting interface: a click into the
    // open list under load now and then chose nothing.
    ASSERT_TRUE(callRemote("SetSettings", {QVariantMap{{QStringLiteral("action"), "down"}}}));
    ASSERT_NO_FATAL_FAILURE(pointTo({5, 5}));

    ASSERT_TRUE(callRemote("Start"));
    const std::optional<ScreenPoint> at = nextLeftPress();
    ASSERT_TRUE(at) << "no click came";
    EXPECT_EQ(*at, (ScreenPoint{kSqX, kSqY}));
    // A single click would let go at once.
    EXPECT_EQ(target_->waitForLine({"button 272 0"}, 500), "") << "the button did not stay down";
    // Two more ticks, each seen as it brings back the pointer moved away,
    // and each pressing the held button again.
    for (int tick = 0; tick < 2; ++tick) {
        ASSERT_NO_FATAL_FAILURE(pointTo({5, 5}));
        ASSERT_EQ(target_->waitForLine({"motion 5 5"}), "motion 5 5");
        ASSERT_NE(target_->waitForLine({"motion 100 50", "button"}, 15000), "")
            << "tick " << tick << " never came";
    }

    ASSERT_TRUE(callRemote("Stop"));
    EXPECT_EQ(target_->waitForLine({"button 272 0"}), "button 272 0") << "Stop() left it down";
    ASSERT_TRUE(waitFor([&] { return (main_ = mainWindow()).has_value(); }))
        << "the window did not come back";
    ASSERT_NO_FATAL_FAILURE(clickRadio(at::fixedInterval));
}

// A second output at scale 2, right of the first, with a colour shown only
// there: the pick-up's picture on that output takes it exactly, its click's
// release reaches no window below, and a run clicks its first pixel there.
TEST_F(ProgramOnSway, PicksAndClicksOnASecondOutputAtScale2) {
    ASSERT_TRUE(QProcess::execute(QStringLiteral("swaymsg"), {"-q", "create_output"}) == 0);
    ASSERT_TRUE(QProcess::execute(QStringLiteral("swaymsg"),
                                  {"-q", "output HEADLESS-2 scale 2 position 1920 0"}) == 0);
    constexpr uint32_t kOnlyThere = 0x5AA53C;
    constexpr ScreenPoint kSquare{200, 120}; // in the second output's window
    // A tiled window that fills the second output: sway 1.10 keeps a full
    // screen window that was there first in front of the picture.
    WaylandTestClient there("HEADLESS-2", {"--tiled", "--hide-cursor", "--fill", "30C050",
                                           "--square", "200", "120", "40", "30", "5AA53C"});
    ASSERT_TRUE(there.ready());
    const ScreenPoint inside{1920 + kSquare.x + 20, kSquare.y + 15};
    ASSERT_TRUE(waitFor([&] {
        return driver_->pixel(inside.x, inside.y) == colourValue(kOnlyThere);
    })) << "the second output's client never showed";

    ASSERT_NO_FATAL_FAILURE(clickRadio(at::randomInterval)); // not the fixed 10 s
    ASSERT_NO_FATAL_FAILURE(clickAt(control(at::captureColour)));
    ASSERT_TRUE(waitFor([] { return picturesShown() == 2; })) << "not a picture on each output";
    ASSERT_NO_FATAL_FAILURE(waitForThePictureToTakeThePointer(there, inside));
    ASSERT_NO_FATAL_FAILURE(clickAt(inside));
    const bool closed = waitFor([] { return !pictureShown(); });
    ASSERT_TRUE(closed) << "the click did not close the pictures; sway shows " << describeShown();
    const ScreenPoint swatch = control(at::colourSwatch);
    EXPECT_TRUE(waitFor([&] {
        return driver_->pixel(swatch.x, swatch.y) == colourValue(kOnlyThere);
    })) << "the swatch does not show the colour taken";
    EXPECT_EQ(there.waitForLine({"button"}, 1000), "") << "the pick's click reached the window";

    ASSERT_TRUE(callRemote("Start"));
    ScreenPoint pointer{-1, -1};
    std::string press;
    for (std::string line;
         press.empty() &&
         !(line = there.waitForLine({"enter", "motion", "button"}, 15000)).empty();) {
        int x = 0, y = 0;
        if (line[0] != 'b' && std::sscanf(line.c_str(), "%*s %d %d", &x, &y) == 2)
            pointer = {x, y};
        else if (line == "button 272 1")
            press = line;
    }
    EXPECT_FALSE(press.empty()) << "no click came";
    EXPECT_EQ(pointer, kSquare);
    ASSERT_TRUE(callRemote("Stop"));
}

} // namespace
} // namespace huetap
