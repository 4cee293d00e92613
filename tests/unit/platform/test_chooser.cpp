// The start-up choice of the Linux backend from the session's environment and
// the compositor's globals, against openers that hand out fakes.
#include <gtest/gtest.h>

#include "platform/fake/FakeDesktop.h"
#include "platform/linux/DesktopChooser.h"

#include <map>

namespace huetap {
namespace {

// The fakes tell which opener made them by their width.
constexpr int32_t kX11Width = 111;
constexpr int32_t kWlrootsWidth = 222;

// Both zwlr globals are present, so a Wayland session with this list gets as far as the wlroots
// opener.
const std::vector<std::string> kBoth = {"wl_shm", kScreencopyGlobal, kVirtualPointerGlobal,
                                        "wl_output"};
// Only the screencopy global is missing, so the message must name that one; kNoPointer is the
// mirror case.
const std::vector<std::string> kNoScreencopy = {"wl_shm", kVirtualPointerGlobal};
const std::vector<std::string> kNoPointer = {"wl_shm", kScreencopyGlobal};
// An empty list stands for a compositor that could not be reached, which has its own message,
// unlike a list that merely lacks a global.
const std::vector<std::string> kUnreachable = {};

// One row of the table: the fields before kind set up the session, and those from kind on are what
// the choice must produce. The rows use designated initializers, which must follow the order of
// declaration here, so moving a field means reordering the rows. The defaults describe a Wayland
// session in which both openers get tried.
struct ChooserCase {
    const char* name;
    std::map<std::string, std::string> env;
    std::vector<std::string> globals;
    bool x11Opens = true; // when DISPLAY is set
    bool wlrootsOpens = true;
    SessionKind kind;
    std::vector<const char*> says = {}; // parts of the message, in any order
    // These three are expected calls, not inputs: a probe that runs when its flag is false fails
    // the row just as a skipped one does.
    bool asksCompositor = true;
    bool triesWlroots = true;
    bool triesX11 = true;
};

// GoogleTest prints the parameter of a failing test through this operator, so a failure shows the
// row's name.
std::ostream& operator<<(std::ostream& os, const ChooserCase& c) {
    return os << c.name;
}

class ChooserTest : public ::testing::TestWithParam<ChooserCase> {
protected:
    // Builds the probes from the current row and runs the chooser on them. Each opener and the
    // globals probe note that they were called, and the test compares those notes with the row.
    // The lambdas hold references to locals, so they are valid only until this method returns.
    DesktopChoice choose() {
        const ChooserCase& c = GetParam();
        SessionProbes probes;
        // An unset variable reads as an empty string, so the chooser cannot tell unset from empty
        // through this probe.
        probes.env = [&c](const char* name) {
            auto it = c.env.find(name);
            return it == c.env.end() ? std::string() : it->second;
        };
        probes.waylandGlobals = [&] {
            askedCompositor_ = true;
            return c.globals;
        };
        probes.openX11 = [&](bool throughXWayland, std::string& error) -> std::unique_ptr<Desktop> {
            triedX11_ = true;
            askedForXWayland_ = throughXWayland;
            // DISPLAY comes through the same env probe, so a row without it fails to open X11 even
            // though x11Opens defaults to true. The error then quotes an empty name, which the
            // last row looks for.
            const std::string display = probes.env("DISPLAY");
            if (!display.empty() && c.x11Opens)
                return std::make_unique<FakeDesktop>(kX11Width, 10);
            error = "cannot open the X display \"" + display + "\"";
            return nullptr;
        };
        probes.openWlroots = [&](std::string& error) -> std::unique_ptr<Desktop> {
            triedWlroots_ = true;
            if (c.wlrootsOpens)
                return std::make_unique<FakeDesktop>(kWlrootsWidth, 10);
            error = "no wl_shm";
            return nullptr;
        };
        return chooseDesktop(probes);
    }

    bool askedCompositor_ = false;
    bool triedX11_ = false;
    // Stays false when the X11 opener is never called, so it means something only together with
    // triedX11_.
    bool askedForXWayland_ = false;
    bool triedWlroots_ = false;
};

TEST_P(ChooserTest, PicksTheBackendOrSaysWhy) {
    const ChooserCase& c = GetParam();
    DesktopChoice choice = choose();
    EXPECT_EQ(choice.kind, c.kind);
    switch (c.kind) {
    case SessionKind::None:
        EXPECT_FALSE(choice.desktop);
        EXPECT_NE(choice.message.find("Huetap needs X11, XWayland or a Wayland compositor"),
                  std::string::npos)
            << choice.message;
        break;
    case SessionKind::Wlroots:
        // ASSERT rather than EXPECT, because the next line dereferences the desktop.
        ASSERT_TRUE(choice.desktop);
        EXPECT_EQ(choice.desktop->screenWidth(), kWlrootsWidth);
        break;
    // Both kinds come from the same opener and so have the same width; the kind check above and
    // askedForXWayland_ below tell them apart.
    case SessionKind::X11:
    case SessionKind::XWayland:
        ASSERT_TRUE(choice.desktop);
        EXPECT_EQ(choice.desktop->screenWidth(), kX11Width);
        break;
    }
    for (const char* part : c.says)
        EXPECT_NE(choice.message.find(part), std::string::npos) << choice.message;
    // A row without expected parts demands an empty message. A first choice that works is silent,
    // while a fallback to XWayland must give its reason.
    if (c.says.empty()) {
        EXPECT_EQ(choice.message, "");
    }
    EXPECT_EQ(askedCompositor_, c.asksCompositor);
    EXPECT_EQ(triedWlroots_, c.triesWlroots);
    EXPECT_EQ(triedX11_, c.triesX11);
    // The X desktop knows it is the X side of a Wayland session.
    const auto wayland = c.env.find("WAYLAND_DISPLAY");
    // A WAYLAND_DISPLAY that is set but empty counts as no Wayland session: that row expects kind
    // X11 and an opener called with throughXWayland false.
    const bool waylandSession = wayland != c.env.end() && !wayland->second.empty();
    // With wayland-0 and no screencopy the X11 opener is tried and must be told true. With a
    // working wlroots compositor it is not tried, so the flag must still be false although the
    // session is Wayland.
    EXPECT_EQ(askedForXWayland_, c.triesX11 && waylandSession);
}

// The X11 rows pass kBoth on purpose: globals on offer must not matter when WAYLAND_DISPLAY is
// unset or empty. The lambda at the end turns each row's name into the test's name, so names must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sessions, ChooserTest,
    ::testing::Values(
        ChooserCase{.name = "x11_session",
                    .env = {{"DISPLAY", ":0"}},
                    .globals = kBoth,
                    .kind = SessionKind::X11,
                    .asksCompositor = false,
                    .triesWlroots = false},
        ChooserCase{.name = "x11_session_without_server",
                    .env = {{"DISPLAY", ":5"}},
                    .globals = kBoth,
                    .x11Opens = false,
                    .kind = SessionKind::None,
                    .says = {"cannot open the X display \":5\""},
                    .asksCompositor = false,
                    .triesWlroots = false},
        ChooserCase{.name = "empty_wayland_display_is_no_wayland",
                    .env = {{"WAYLAND_DISPLAY", ""}, {"DISPLAY", ":0"}},
                    .globals = kBoth,
                    .kind = SessionKind::X11,
                    .asksCompositor = false,
                    .triesWlroots = false},
        ChooserCase{.name = "wlroots_compositor",
                    .env = {{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":0"}},
                    .globals = kBoth,
                    .kind = SessionKind::Wlroots,
                    .triesX11 = false},
        ChooserCase{.name = "wlroots_compositor_without_xwayland",
                    .env = {{"WAYLAND_DISPLAY", "wayland-1"}},
                    .globals = kBoth,
                    .kind = SessionKind::Wlroots,
                    .triesX11 = false},
        ChooserCase{.name = "no_screencopy_falls_back_to_xwayland",
                    .env = {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
                    .globals = kNoScreencopy,
                    .kind = SessionKind::XWayland,
                    .says = {"offers no zwlr_screencopy_manager_v1"},
                    .triesWlroots = false},
        ChooserCase{.name = "no_virtual_pointer_falls_back_to_xwayland",
                    .env = {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
                    .globals = kNoPointer,
                    .kind = SessionKind::XWayland,
                    .says = {"offers no zwlr_virtual_pointer_manager_v1"},
                    .triesWlroots = false},
        ChooserCase{.name = "wlroots_open_fails_falls_back_to_xwayland",
                    .env = {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
                    .globals = kBoth,
                    .wlrootsOpens = false,
                    .kind = SessionKind::XWayland,
                    .says = {"could not be used: no wl_shm"}},
        ChooserCase{.name = "unreachable_compositor_falls_back_to_xwayland",
                    .env = {{"WAYLAND_DISPLAY", "wayland-9"}, {"DISPLAY", ":0"}},
                    .globals = kUnreachable,
                    .kind = SessionKind::XWayland,
                    .says = {"cannot reach the Wayland compositor at WAYLAND_DISPLAY=wayland-9"},
                    .triesWlroots = false},
        ChooserCase{.name = "gnome_without_xwayland_says_what_is_needed",
                    .env = {{"WAYLAND_DISPLAY", "wayland-0"}},
                    .globals = {"wl_shm", "wl_output", "gtk_shell1"},
                    .kind = SessionKind::None,
                    .says = {"offers no zwlr_screencopy_manager_v1 and "
                             "zwlr_virtual_pointer_manager_v1",
                             "cannot open the X display"},
                    .triesWlroots = false},
        ChooserCase{.name = "wlroots_open_fails_and_no_xwayland",
                    .env = {{"WAYLAND_DISPLAY", "wayland-0"}},
                    .globals = kBoth,
                    .wlrootsOpens = false,
                    .kind = SessionKind::None,
                    .says = {"no wl_shm", "cannot open the X display \"\""}}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace huetap
