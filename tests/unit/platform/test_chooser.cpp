// The start-up choice of the Linux backend from the session's environment and
// the compositor's globals, the portal and the X server, against openers
// that hand out fakes.
#include <gtest/gtest.h>

#include "platform/fake/FakeDesktop.h"
#include "platform/linux/DesktopChooser.h"

#include <map>

namespace huetap {
namespace {

// The fakes tell which opener made them by their width.
constexpr int32_t kX11Width = 111;
// The three widths must stay distinct, because the tests recognise the opener by width alone.
constexpr int32_t kWlrootsWidth = 222;
constexpr int32_t kPortalWidth = 333;

// A fake desktop that states what it can do, as a backend does when it opens.
std::unique_ptr<Desktop> fakeThatStates(int32_t width, bool readsPointer, bool grabsKeys,
                                        const char* keysHelp) {
    // The height of 10 plays no part in the checks; only the width and the three stated abilities
    // are compared later.
    auto d = std::make_unique<FakeDesktop>(width, 10);
    d->cursorReadable = readsPointer;
    d->keysGrabbable = grabsKeys;
    d->keysHelp = keysHelp;
    return d;
}

// Carries both globals that the wlroots backend needs, so rows with this list get as far as
// openWlroots if Wayland is in use at all.
const std::vector<std::string> kBoth = {"wl_shm", kScreencopyGlobal, kVirtualPointerGlobal,
                                        "wl_output"};
// This list and the next each lack one of the two required globals, which shows that either gap
// alone rules wlroots out.
const std::vector<std::string> kNoScreencopy = {"wl_shm", kVirtualPointerGlobal};
const std::vector<std::string> kNoPointer = {"wl_shm", kScreencopyGlobal};
const std::vector<std::string> kGnome = {"wl_shm", "wl_output", "gtk_shell1"};
const std::vector<std::string> kWeston = {"wl_shm", "wl_output", "xdg_wm_base",
                                          "weston_desktop_shell", "zxdg_output_manager_v1"};
// An empty list stands for a compositor that gave no answer. It leads to the "cannot reach"
// message and skips the portal, whereas a list that merely lacks the globals leads to "offers no
// ..." and a question to the portal.
const std::vector<std::string> kUnreachable = {};

// One session to simulate and the outcome expected from it. The rows use designated initialisers,
// which must follow the declaration order, so moving a field here means reordering the rows as
// well.
struct ChooserCase {
    // Also becomes part of the gtest test name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    // A variable that is absent here reads as an empty string, so unset and empty look the same to
    // the chooser.
    std::map<std::string, std::string> env;
    std::vector<std::string> globals;
    bool x11Opens = true; // when DISPLAY is set
    // The X server's own sign of XWayland (its extension, or outputs named
    // XWAYLAND0 ... where it has none); never the environment.
    bool x11IsXWayland = false;
    // Matters only if the chooser gets as far as opening wlroots, that is, if both globals are
    // listed.
    bool wlrootsOpens = true;
    bool portalOffered = false;
    bool portalOpens = true;
    bool portalReadsPointer = false; // as the portal desktop states it
    // Has no default, so each row names the kind it expects.
    SessionKind kind;
    // Left empty, it demands that there is no message at all, not that the message goes unchecked.
    std::vector<const char*> says = {}; // parts of the message, in any order
    // The four flags state which probes must run and, just as strictly, which must not.
    // asksCompositor is false in the rows where WAYLAND_DISPLAY is unset or empty; triesX11 is
    // false in the rows where wlroots or the portal supplies the desktop.
    bool asksCompositor = true;
    bool triesWlroots = true;
    bool asksPortal = false;
    bool triesX11 = true;
};

// gtest prints the parameter of a failing test through this operator; without it the output would
// be a dump of the raw bytes.
std::ostream& operator<<(std::ostream& os, const ChooserCase& c) {
    return os << c.name;
}

class ChooserTest : public ::testing::TestWithParam<ChooserCase> {
protected:
    // Builds probes that answer from the current row and note that they were called, then runs the
    // chooser once. The lambdas refer to locals of this method, so the probes must not be used
    // after it returns.
    DesktopChoice choose() {
        const ChooserCase& c = GetParam();
        SessionProbes probes;
        probes.env = [&c](const char* name) {
            auto it = c.env.find(name);
            return it == c.env.end() ? std::string() : it->second;
        };
        // The flag is set before the answer is given, so a probe counts as asked even when its
        // answer is of no use. The other recording probes do the same.
        probes.waylandGlobals = [&] {
            askedCompositor_ = true;
            return c.globals;
        };
        probes.openX11 = [&](bool& xwayland, std::string& error) -> std::unique_ptr<Desktop> {
            triedX11_ = true;
            // Goes through the env probe, so the X opener sees the same environment as the
            // chooser.
            const std::string display = probes.env("DISPLAY");
            if (!display.empty() && c.x11Opens) {
                // Written only on success; the answer comes from the row's server setting and not
                // from WAYLAND_DISPLAY, which lets a row combine a stale WAYLAND_DISPLAY with a
                // plain X server.
                xwayland = c.x11IsXWayland;
                return std::make_unique<FakeDesktop>(kX11Width, 10);
            }
            // The display name is quoted, so a row without DISPLAY ends in a pair of empty quotes,
            // which the last session row looks for.
            error = "cannot open the X display \"" + display + "\"";
            return nullptr;
        };
        probes.openWlroots = [&](std::string& error) -> std::unique_ptr<Desktop> {
            triedWlroots_ = true;
            if (c.wlrootsOpens)
                return fakeThatStates(kWlrootsWidth, false, false, "wlroots keys");
            // The chooser is expected to carry this reason into its own message, as "could not be
            // used: no wl_shm".
            error = "no wl_shm";
            return nullptr;
        };
        // Asks only whether the portal exists. The reason is filled in on refusal, and the rows
        // expect to find it in the final message.
        probes.portalOffered = [&](std::string& why) {
            askedPortal_ = true;
            if (!c.portalOffered)
                why = "no org.freedesktop.portal.RemoteDesktop";
            return c.portalOffered;
        };
        // Sets no flag of its own. That the portal was opened shows in the width of 333, and a
        // failed attempt shows in the "no PipeWire" message.
        probes.openPortal = [&](std::string& error) -> std::unique_ptr<Desktop> {
            if (c.portalOpens)
                return fakeThatStates(kPortalWidth, c.portalReadsPointer, false, "portal keys");
            error = "no PipeWire";
            return nullptr;
        };
        return chooseDesktop(probes);
    }

    // These start as false for each test, since gtest builds a new fixture object for every
    // parameter.
    bool askedCompositor_ = false;
    bool triedX11_ = false;
    bool triedWlroots_ = false;
    bool askedPortal_ = false;
};

// Gives the width of the fake that must have been opened for a kind. X11 and XWayland share one
// opener and so one width; only the check of the kind tells them apart. There is no default label,
// so compilers can warn when a new kind is left out.
int32_t widthOf(SessionKind kind) {
    switch (kind) {
    case SessionKind::Wlroots:
        return kWlrootsWidth;
    case SessionKind::Portal:
        return kPortalWidth;
    case SessionKind::X11:
    case SessionKind::XWayland:
        return kX11Width;
    case SessionKind::None:
        break;
    }
    return 0;
}

TEST_P(ChooserTest, PicksTheBackendOrSaysWhy) {
    const ChooserCase& c = GetParam();
    DesktopChoice choice = choose();
    EXPECT_EQ(choice.kind, c.kind);
    // Without a backend there must be no desktop, and the message must include the general
    // statement of what is needed on top of the row's own parts.
    if (c.kind == SessionKind::None) {
        EXPECT_FALSE(choice.desktop);
        EXPECT_NE(choice.message.find("Huetap needs X11, a Wayland compositor"), std::string::npos)
            << choice.message;
    } else {
        // An assertion that ends the test, because the lines below dereference the desktop.
        ASSERT_TRUE(choice.desktop);
        EXPECT_EQ(choice.desktop->screenWidth(), widthOf(c.kind));
        EXPECT_EQ(choice.record.backend, recordOf(c.kind).backend);
        // What the backend can do is what the desktop that opened says.
        const auto& stated = dynamic_cast<const FakeDesktop&>(*choice.desktop);
        // The two gnome_portal rows differ in what the desktop says about reading the pointer, so
        // a record with one fixed answer per kind would fail one of them.
        EXPECT_EQ(choice.record.readsPointer, stated.cursorReadable);
        EXPECT_EQ(choice.record.grabsKeys, stated.keysGrabbable);
        EXPECT_EQ(choice.record.keysHelp, stated.keysHelp);
    }
    for (const char* part : c.says)
        EXPECT_NE(choice.message.find(part), std::string::npos) << choice.message;
    // The loop above checks nothing when the list is empty, so an unexpected message would
    // otherwise go unnoticed.
    if (c.says.empty()) {
        EXPECT_EQ(choice.message, "");
    }
    // The notice about X windows only comes where the X server is XWayland.
    EXPECT_EQ(!choice.record.notice.empty(), c.kind == SessionKind::XWayland);
    // Comparing the calls as well as the result catches a chooser that reaches the right backend
    // but asks too much on the way, such as opening the X server after wlroots has already opened.
    EXPECT_EQ(askedCompositor_, c.asksCompositor);
    EXPECT_EQ(triedWlroots_, c.triesWlroots);
    EXPECT_EQ(askedPortal_, c.asksPortal);
    EXPECT_EQ(triedX11_, c.triesX11);
}

// The rows together fix the order wlroots, portal, X server. Take
// portal_open_fails_falls_back_to_xwayland: WAYLAND_DISPLAY is set, so the compositor is asked;
// kGnome lacks both globals, so wlroots is not tried; the portal is offered but fails to open; the
// X server opens and reports XWayland. The expected flags are therefore true, false, true, true,
// and the portal's reason stays in the message although a desktop was found.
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
                    .x11IsXWayland = true,
                    .kind = SessionKind::XWayland,
                    .says = {"offers no zwlr_screencopy_manager_v1",
                             "no org.freedesktop.portal.RemoteDesktop"},
                    .triesWlroots = false,
                    .asksPortal = true},
        ChooserCase{.name = "no_virtual_pointer_falls_back_to_xwayland",
                    .env = {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
                    .globals = kNoPointer,
                    .x11IsXWayland = true,
                    .kind = SessionKind::XWayland,
                    .says = {"offers no zwlr_virtual_pointer_manager_v1"},
                    .triesWlroots = false,
                    .asksPortal = true},
        ChooserCase{.name = "wlroots_open_fails_falls_back_to_xwayland",
                    .env = {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
                    .globals = kBoth,
                    .x11IsXWayland = true,
                    .wlrootsOpens = false,
                    .kind = SessionKind::XWayland,
                    .says = {"could not be used: no wl_shm"},
                    .asksPortal = true},
        ChooserCase{.name = "unreachable_compositor_with_xwayland",
                    .env = {{"WAYLAND_DISPLAY", "wayland-9"}, {"DISPLAY", ":0"}},
                    .globals = kUnreachable,
                    .x11IsXWayland = true,
                    .kind = SessionKind::XWayland,
                    .says = {"cannot reach the Wayland compositor at WAYLAND_DISPLAY=wayland-9"},
                    .triesWlroots = false},
        // weston with XWayland: neither wlroots protocols nor a portal, so
        // the X side, known as XWayland only by its server.
        ChooserCase{.name = "weston_falls_back_to_xwayland",
                    .env = {{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":1"}},
                    .globals = kWeston,
                    .x11IsXWayland = true,
                    .kind = SessionKind::XWayland,
                    .says = {"offers no zwlr_screencopy_manager_v1 and "
                             "zwlr_virtual_pointer_manager_v1",
                             "no org.freedesktop.portal.RemoteDesktop"},
                    .triesWlroots = false,
                    .asksPortal = true},
        // A WAYLAND_DISPLAY left over from another session, with a plain X
        // server: X11, and no word about Wayland windows.
        ChooserCase{.name = "stale_wayland_display_with_plain_x_server",
                    .env = {{"WAYLAND_DISPLAY", "wayland-9"}, {"DISPLAY", ":0"}},
                    .globals = kUnreachable,
                    .kind = SessionKind::X11,
                    .says = {"cannot reach the Wayland compositor at WAYLAND_DISPLAY=wayland-9"},
                    .triesWlroots = false},
        // The X server is asked, not the environment: an XWayland display
        // without WAYLAND_DISPLAY still gets the notice.
        ChooserCase{.name = "xwayland_without_wayland_display",
                    .env = {{"DISPLAY", ":0"}},
                    .globals = kUnreachable,
                    .x11IsXWayland = true,
                    .kind = SessionKind::XWayland,
                    .asksCompositor = false,
                    .triesWlroots = false},
        ChooserCase{.name = "gnome_portal",
                    .env = {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
                    .globals = kGnome,
                    .x11IsXWayland = true,
                    .portalOffered = true,
                    .kind = SessionKind::Portal,
                    .says = {"offers no zwlr_screencopy_manager_v1"},
                    .triesWlroots = false,
                    .asksPortal = true,
                    .triesX11 = false},
        ChooserCase{.name = "gnome_portal_with_pointer_metadata",
                    .env = {{"WAYLAND_DISPLAY", "wayland-0"}},
                    .globals = kGnome,
                    .portalOffered = true,
                    .portalReadsPointer = true,
                    .kind = SessionKind::Portal,
                    .says = {"offers no zwlr_screencopy_manager_v1"},
                    .triesWlroots = false,
                    .asksPortal = true,
                    .triesX11 = false},
        ChooserCase{.name = "wlroots_before_portal",
                    .env = {{"WAYLAND_DISPLAY", "wayland-0"}},
                    .globals = kBoth,
                    .portalOffered = true,
                    .kind = SessionKind::Wlroots,
                    .triesX11 = false},
        ChooserCase{.name = "portal_open_fails_falls_back_to_xwayland",
                    .env = {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
                    .globals = kGnome,
                    .x11IsXWayland = true,
                    .portalOffered = true,
                    .portalOpens = false,
                    .kind = SessionKind::XWayland,
                    .says = {"the desktop portal cannot be used: no PipeWire"},
                    .triesWlroots = false,
                    .asksPortal = true},
        ChooserCase{.name = "gnome_without_portal_or_xwayland_says_what_is_needed",
                    .env = {{"WAYLAND_DISPLAY", "wayland-0"}},
                    .globals = kGnome,
                    .kind = SessionKind::None,
                    .says = {"offers no zwlr_screencopy_manager_v1 and "
                             "zwlr_virtual_pointer_manager_v1",
                             "no org.freedesktop.portal.RemoteDesktop",
                             "cannot open the X display"},
                    .triesWlroots = false,
                    .asksPortal = true},
        ChooserCase{.name = "wlroots_open_fails_and_no_xwayland",
                    .env = {{"WAYLAND_DISPLAY", "wayland-0"}},
                    .globals = kBoth,
                    .wlrootsOpens = false,
                    .kind = SessionKind::None,
                    .says = {"no wl_shm", "cannot open the X display \"\""},
                    .asksPortal = true}),
    [](const auto& row) { return std::string(row.param.name); });

// What the chooser says of each kind of session before the backend states
// what it can do: the Qt platform and the notice.
struct RecordCase {
    const char* name;
    SessionKind kind;
    const char* qtPlatform;
    // A part of the notice that must appear; a row that leaves it empty requires that there is no
    // notice.
    const char* noticeSays;
};

class SessionRecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(SessionRecordTest, SaysThePlatformAndTheNotice) {
    const RecordCase& c = GetParam();
    // Calls recordOf directly, with no probes and no desktop, so only what depends on the kind
    // alone is checked.
    const SessionRecord r = recordOf(c.kind);
    EXPECT_EQ(r.qtPlatform, c.qtPlatform);
    EXPECT_NE(r.notice.find(c.noticeSays), std::string::npos) << r.notice;
    // Searching for an empty string succeeds in any text, so the line above proves nothing for the
    // quiet rows; this one makes sure that their notice really is empty.
    EXPECT_EQ(r.notice.empty(), *c.noticeSays == 0);
}

// SessionKind::None has no row, as the record is checked only for kinds that come with a desktop.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SessionRecordTest,
    ::testing::Values(RecordCase{"x11", SessionKind::X11, "xcb", ""},
                      RecordCase{"xwayland", SessionKind::XWayland, "xcb",
                                 "other windows read as black and take no clicks"},
                      RecordCase{"wlroots", SessionKind::Wlroots, "wayland;xcb", ""},
                      RecordCase{"portal", SessionKind::Portal, "wayland;xcb", ""}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace huetap
