// Clicks through the portal desktop against the fake portal acting as each
// desktop (GNOME's physical and logical layouts, KDE, KDE before 5.27.8 with
// two outputs): each click's press lands on the screen point asked, also
// where xdg-desktop-portal refuses the absolute motion; a motion the desktop
// refuses presses nothing and is said once.
#include "FakePortal.h"
#include "platform/portal/PortalDesktop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

namespace huetap::test {
namespace {

constexpr const char* kCaller = "huetap-desktop-pointer-under-test";

// Blank pictures of the streams' pixel sizes.
class BlankFrames : public FrameSource {
public:
    explicit BlankFrames(size_t count) : sizes_(count, {0, 0}) {}
    void show(size_t stream, int32_t width, int32_t height) {
        sizes_.at(stream) = {width, height};
        pixels_.resize(std::max(pixels_.size(), static_cast<size_t>(width) * height * 4));
        if (onSize)
            onSize(stream, width, height);
        if (onImage)
            onImage();
    }
    bool waitForImages(int) override { return hasImages(); }
    bool hasImages() const override {
        for (const auto& s : sizes_)
            if (s.first == 0)
                return false;
        return true;
    }
    bool hasImage() const override { return hasImages(); }
    Frame frame(size_t stream) const override {
        const auto& s = sizes_.at(stream);
        return {pixels_.data(), ptrdiff_t{s.first} * 4, s.first, s.second};
    }
    bool cursor(size_t, int32_t&, int32_t&) const override { return false; }
    uint64_t pictures(size_t) const override { return 0; }
    void waitForPictures(int, const std::function<bool()>&) override {}

private:
    std::vector<std::pair<int32_t, int32_t>> sizes_;
    std::vector<uint8_t> pixels_;
};

struct Click {
    ScreenPoint screen; // as the search finds it
    ScreenPoint landed; // the desktop's logical point under the press
};

struct PointerCase {
    const char* name;
    FakePortal::Placing placing;
    QString kwinVersion; // empty: no KWin answers
    std::vector<FakePortal::Stream> streams;
    std::vector<OutputGeometry> screens; // the program's own (KDE)
    std::vector<Click> clicks;
    bool relative; // some click needs a relative motion
};

std::ostream& operator<<(std::ostream& os, const PointerCase& c) {
    return os << c.name;
}

class PortalDesktopPointerTest : public ::testing::TestWithParam<PointerCase> {
protected:
    ~PortalDesktopPointerTest() override {
        desktop.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        portal.reset();
        QDBusConnection::disconnectFromBus(QLatin1String(kCaller));
    }

    void open(const PointerCase& c) {
        portal->placing = c.placing;
        portal->streams = c.streams;
        if (!c.kwinVersion.isEmpty())
            portal->actAsKwin(c.kwinVersion);
        desktop = std::make_unique<PortalDesktop>(
            [] {
                return QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                     QLatin1String(kCaller));
            },
            PortalFeatures{.cursorModes = 7},
            [this](int fd, const std::vector<uint32_t>& nodes,
                   std::string&) -> std::unique_ptr<FrameSource> {
                ::close(fd);
                auto made = std::make_unique<BlankFrames>(nodes.size());
                frames = made.get();
                return made;
            });
        desktop->setOutputs([screens = c.screens] { return screens; });
        desktop->setStatusHandler([this](const DesktopStatus& s) { heard.push_back(s); });
        desktop->openSession();
        ASSERT_TRUE(waitFor([&] { return frames != nullptr; }));
        for (size_t i = 0; i < c.streams.size(); ++i) {
            const FakePortal::Stream& s = c.streams[i];
            const bool logicalSize =
                c.placing == FakePortal::Placing::Gnome || c.placing == FakePortal::Placing::Kde66;
            const double scale = logicalSize ? s.scale : 1;
            frames->show(i, static_cast<int32_t>(s.width * scale),
                         static_cast<int32_t>(s.height * scale));
        }
        // KWin's answer, when one comes, is in before the first click.
        if (c.kwinVersion.startsWith(QLatin1String("6")) || c.kwinVersion == "5.27.8") {
            ASSERT_TRUE(
                waitFor([&] { return desktop->motionRule() == MotionRule::LogicalPoints; }));
        }
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    bool click(const ScreenPoint& p) {
        const bool moved = desktop->setCursorPos(p.x, p.y);
        desktop->mouseEvent(kMouseLeftDown, p.x, p.y);
        desktop->mouseEvent(kMouseLeftUp, p.x, p.y);
        return moved;
    }

    std::unique_ptr<FakePortal> portal = std::make_unique<FakePortal>();
    std::unique_ptr<PortalDesktop> desktop;
    BlankFrames* frames = nullptr;
    std::vector<DesktopStatus> heard;
};

TEST_P(PortalDesktopPointerTest, EachPressLandsOnThePointAsked) {
    const PointerCase& c = GetParam();
    open(c);
    for (const Click& k : c.clicks)
        EXPECT_TRUE(click(k.screen)) << k.screen.x << "," << k.screen.y;
    ASSERT_TRUE(waitFor([&] { return portal->pressed.size() == c.clicks.size(); }));
    ASSERT_TRUE(waitFor([&] {
        return portal->count("NotifyPointerButton") == 2 * static_cast<int>(c.clicks.size());
    }));
    for (size_t i = 0; i < c.clicks.size(); ++i) {
        EXPECT_EQ(std::floor(portal->pressed[i].x), c.clicks[i].landed.x) << i;
        EXPECT_EQ(std::floor(portal->pressed[i].y), c.clicks[i].landed.y) << i;
    }
    EXPECT_EQ(portal->refusedMotions, 0);
    EXPECT_EQ(portal->count("NotifyPointerMotion") > 0, c.relative);
    for (const DesktopStatus& s : heard)
        EXPECT_TRUE(s.state != DesktopState::Ready || s.text.empty()) << s.text;
}

using Placing = FakePortal::Placing;

INSTANTIATE_TEST_SUITE_P(
    Desktops, PortalDesktopPointerTest,
    ::testing::Values(
        PointerCase{"gnome_one_monitor",
                    Placing::Gnome,
                    {},
                    {{42, 0, 0, 1920, 1080}},
                    {},
                    {{{300, 200}, {300, 200}}, {{1919, 1079}, {1919, 1079}}},
                    false},
        // The second monitor's stream first, as GNOME gives them.
        PointerCase{"gnome_two_monitors",
                    Placing::Gnome,
                    {},
                    {{50, 1920, 0, 1280, 720}, {51, 0, 0, 1920, 1080}},
                    {},
                    {{{2220, 200}, {2220, 200}}, {{300, 200}, {300, 200}}},
                    false},
        // Logical layout at 200 %: the portal announces 1280x720 and lets
        // through only the first quarter of the 2560x1440 pixels.
        PointerCase{
            "gnome_logical_scale_two",
            Placing::Gnome,
            {},
            {{42, 0, 0, 1280, 720, 2}},
            {},
            {{{300, 200}, {300, 200}}, {{900, 500}, {900, 500}}, {{1279, 719}, {1279, 719}}},
            true},
        // KDE announces the pixels and takes logical points; the screen
        // coordinates are the streams' pixels side by side.
        PointerCase{"kde_scale_two",
                    Placing::Kde,
                    QStringLiteral("5.27.8"),
                    {{3, 0, 0, 2560, 1440, 2}},
                    {{0, 0, 1280, 720, 2}},
                    {{{601, 401}, {300, 200}}, {{2559, 1439}, {1279, 719}}},
                    false},
        PointerCase{"kde_two_outputs",
                    Placing::Kde,
                    QStringLiteral("6.0.2"),
                    {{3, 0, 0, 1920, 1080}, {4, 1920, 0, 2560, 1440, 2}},
                    {{1920, 0, 1280, 720, 2}, {0, 0, 1920, 1080, 1}},
                    {{{300, 200}, {300, 200}}, {{2521, 401}, {2220, 200}}},
                    false},
        // Debian 12's KDE: every motion from the last stream's output.
        PointerCase{"kde_5_27_5_two_outputs",
                    Placing::Kde5275,
                    QStringLiteral("5.27.5"),
                    {{3, 0, 0, 1920, 1080}, {4, 1920, 0, 2560, 1440, 2}},
                    {{0, 0, 1920, 1080, 1}, {1920, 0, 1280, 720, 2}},
                    {{{300, 200}, {300, 200}}, {{2521, 401}, {2220, 200}}},
                    true},
        // From 6.6 KDE announces the logical geometry, and still takes
        // logical points (GNOME would take the pixels).
        PointerCase{
            "kde_6_6_logical_geometry",
            Placing::Kde66,
            QStringLiteral("6.6.0"),
            {{3, 0, 0, 1920, 1080}, {4, 1920, 0, 1280, 720, 2}},
            {},
            {{{300, 200}, {300, 200}}, {{2220, 200}, {2220, 200}}, {{3199, 719}, {3199, 719}}},
            false},
        // No KWin to ask: the motion from the last stream serves either.
        PointerCase{"kde_version_unknown",
                    Placing::Kde,
                    {},
                    {{3, 0, 0, 1920, 1080}, {4, 1920, 0, 1920, 1080}},
                    {{0, 0, 1920, 1080, 1}, {1920, 0, 1920, 1080, 1}},
                    {{{300, 200}, {300, 200}}, {{2220, 200}, {2220, 200}}},
                    true}),
    [](const auto& row) { return std::string(row.param.name); });

// A desktop that refuses every absolute motion: no press follows any, the
// releases still go, and the window hears it once.
TEST_P(PortalDesktopPointerTest, PressesNothingAfterARefusedMotion) {
    const PointerCase& c = GetParam();
    portal->failing << QStringLiteral("NotifyPointerMotionAbsolute");
    open(c);
    for (const Click& k : c.clicks)
        click(k.screen);
    ASSERT_TRUE(waitFor(
        [&] { return portal->count("NotifyPointerButton") == static_cast<int>(c.clicks.size()); }));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(portal->pressed.empty());
    EXPECT_EQ(portal->count("NotifyPointerMotion"), 0); // nor the rest of the move
    int said = 0;
    for (const DesktopStatus& s : heard)
        said += s.text.find("refused to move the pointer") != std::string::npos;
    EXPECT_EQ(said, 1);
}

// The hotkey line sends the user where the desktop binds keys: GNOME's
// Settings, KDE's System Settings.
TEST(PortalDesktopKeysPlace, NamesTheDesktopsOwnSettings) {
    const QByteArray before = qgetenv("XDG_CURRENT_DESKTOP");
    const struct Row {
        const char* desktop;
        const char* place;
    } rows[] = {{"GNOME", "in Settings, Keyboard"},
                {"ubuntu:GNOME", "in Settings, Keyboard"},
                {"KDE", "in System Settings"},
                {"", "in the desktop's settings"}};
    for (const Row& row : rows) {
        qputenv("XDG_CURRENT_DESKTOP", row.desktop);
        SessionRecord record;
        PortalDesktop([] { return QDBusConnection::sessionBus(); }, {}).fillCapabilities(record);
        EXPECT_EQ(record.keysPlace, row.place) << row.desktop;
    }
    if (before.isNull())
        qunsetenv("XDG_CURRENT_DESKTOP");
    else
        qputenv("XDG_CURRENT_DESKTOP", before);
}

} // namespace
} // namespace huetap::test
