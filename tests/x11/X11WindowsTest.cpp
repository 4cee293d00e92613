// The program's windows on an X server of the test's own, with two monitors
// side by side (the primary on the left, 512 x 768 each), under openbox,
// driven through xdotool: what the dialogs ask of the window manager, the
// scope overlay's hint line, text pasted into the number boxes.
#include "platform/Desktop.h"
#include "search/BitmapData.h"
#include "ui/NumberPaste.h"
#include "ui/SessionNotice.h"
#include "ui/UAbout.h"
#include "ui/uCopy.h"
#include "ui/uFRMDefine.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// Xlib after Qt: its macros (Bool, Status) clash with Qt's headers.
#include "X11App.h"

#include <X11/Xatom.h>

#include <cstdlib>

namespace huetap::test {
namespace {

class TwoMonitors : public X11App {
protected:
    // Xvfb's one output becomes the left monitor; Qt makes a screen of each.
    void PrepareServer() override {
        ASSERT_EQ(std::system("xrandr --setmonitor Left 512/135x768/203+0+0 screen >/dev/null && "
                              "xrandr --setmonitor Right 512/135x768/203+512+0 none >/dev/null"),
                  0);
    }
};

const bool registered = RegisterEnvironment(new TwoMonitors);

class X11Windows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registered);
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
    }
    static void xdotool(const QStringList& args) {
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0)
            << args.join(' ').toStdString();
    }
};

// The screen's pixel, as $00RRGGBB.
uint32_t ScreenRgb(QPoint p) {
    return SwapRB(desktop().pixel(p.x(), p.y()));
}

TEST_F(X11Windows, TheOverlaysHintLineIsCentredOnTheMonitorOfThePointer) {
    const std::pair<QPoint, int> cases[] = {{{700, 400}, 768}, {{100, 600}, 256}};
    for (const auto& [pointer, centre] : cases) {
        SCOPED_TRACE(centre);
        xdotool({"mousemove", QString::number(pointer.x()), QString::number(pointer.y())});
        TfmCopy overlay;
        overlay.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
        const QRect hint = overlay.Hint->geometry();
        EXPECT_EQ(hint.top(), 0);
        EXPECT_NEAR(hint.center().x(), centre, 1);
        // On the screen: its background inside the border, at both ends.
        const int half = hint.width() / 2;
        for (QPoint p : {QPoint(centre - half + 2, 2), QPoint(centre + half - 3, 2)})
            EXPECT_TRUE(QTest::qWaitFor([&] { return ScreenRgb(p) == 0xFFFFE1; }, 5000))
                << p.x() << "," << p.y();
        overlay.close();
    }
}

// The atoms of a window's property of atoms, by name.
QStringList AtomNames(Window w, const char* property) {
    Display* d = X11App::Client().display();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QStringList names;
    if (XGetWindowProperty(d, w, XInternAtom(d, property, False), 0, 64, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(d, reinterpret_cast<Atom*>(data)[i]);
            names << QString::fromLatin1(name);
            XFree(name);
        }
    }
    if (data)
        XFree(data);
    return names;
}

// The functions and decorations of the Motif hints; -1 if none.
std::pair<long, long> MotifHints(Window w) {
    Display* d = X11App::Client().display();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::pair<long, long> hints{-1, -1};
    const Atom motif = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    if (XGetWindowProperty(d, w, motif, 0, 5, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data && count >= 3) {
        const long* l = reinterpret_cast<long*>(data);
        hints = {l[1], l[2]};
    }
    if (data)
        XFree(data);
    return hints;
}

// The dialogs ask for a title bar with a close button and neither minimise
// nor maximise, in the Motif hints that most window managers follow. Openbox
// keeps minimise on every dialog whatever it asks (the main window brings a
// minimised one back with it), and offers no maximise on these fixed sizes.
TEST_F(X11Windows, DialogsAskForNeitherMinimiseNorMaximise) {
    // The Motif bits: functions, then the decorations' buttons.
    constexpr long kMinimise = 1 << 3, kMaximise = 1 << 4, kClose = 1 << 5;
    constexpr long kMinimiseButton = 1 << 5, kMaximiseButton = 1 << 6;
    QWidget owner;
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    TFMAbout about(&owner);
    about.show();
    QWidget* notice = ShowSessionNotice(&owner, "A notice");
    for (QWidget* dialog : {static_cast<QWidget*>(&about), notice}) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        const Window w = dialog->winId();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !AtomNames(w, "_NET_WM_ALLOWED_ACTIONS").isEmpty(); }, 5000));
        const auto [functions, decorations] = MotifHints(w);
        EXPECT_EQ(functions & (kMinimise | kMaximise | kClose), kClose);
        EXPECT_EQ(decorations & (kMinimiseButton | kMaximiseButton), 0);
        const QStringList actions = AtomNames(w, "_NET_WM_ALLOWED_ACTIONS");
        EXPECT_TRUE(actions.contains("_NET_WM_ACTION_CLOSE")) << actions.join(' ').toStdString();
        EXPECT_FALSE(actions.contains("_NET_WM_ACTION_MAXIMIZE_HORZ"))
            << actions.join(' ').toStdString();
        EXPECT_FALSE(actions.contains("_NET_WM_ACTION_MAXIMIZE_VERT"))
            << actions.join(' ').toStdString();
    }
    notice->close();
}

// The settings frame in a window that the window manager has focused.
class X11Pastes : public X11Windows {
protected:
    void SetUp() override {
        X11Windows::SetUp();
        window = std::make_unique<QWidget>();
        frame = new TfrmDefine;
        (new QVBoxLayout(window.get()))->addWidget(frame);
        window->move(60, 60);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // A click of `button` in the middle of the box.
    void Click(QLineEdit* box, int button) {
        const QPoint at = box->mapToGlobal(box->rect().center());
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click",
                 QString::number(button)});
    }
    // The box's whole text replaced by what the clipboard holds, as the user
    // does it: a click into the box, Ctrl+A, Ctrl+V.
    void PasteOver(QLineEdit* box, const QString& text) {
        Click(box, 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, 5000));
        QApplication::clipboard()->setText(text);
        xdotool({"key", "ctrl+a", "ctrl+v"});
    }
    // Whether the box comes to hold `text` and the word on the paste says
    // `refusal` (none: no word shows).
    ::testing::AssertionResult Shows(QLineEdit* box, const QString& text, const QString& refusal) {
        const QLabel* notice = frame->Pastes()->Notice();
        const bool shown = QTest::qWaitFor(
            [&] {
                return box->text() == text && notice->isVisible() == !refusal.isEmpty() &&
                       (refusal.isEmpty() || notice->text() == refusal);
            },
            5000);
        if (shown)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the box holds \"" << box->text().toStdString() << "\", the word "
               << (notice->isVisible() ? "says \"" + notice->text().toStdString() + "\""
                                       : "is hidden");
    }

    std::unique_ptr<QWidget> window;
    TfrmDefine* frame = nullptr;
};

const QString kNotDigits = QStringLiteral("Not pasted: only the digits 0 to 9 go in this box.");

TEST_F(X11Pastes, PasteKeysTypedIntoANumberBox) {
    QLineEdit* hours = frame->edIntHour;
    PasteOver(hours, " 7");
    EXPECT_TRUE(Shows(hours, "7", {}));
    PasteOver(hours, "1a2");
    EXPECT_TRUE(Shows(hours, "7", kNotDigits));
    PasteOver(hours, "123");
    EXPECT_TRUE(Shows(hours, "7", "Not pasted: this box takes at most 2 digits."));
    xdotool({"key", "5"}); // typing goes on, and the word goes
    EXPECT_TRUE(Shows(hours, "5", {}));
}

TEST_F(X11Pastes, TheMiddleButtonPastesTheSelection) {
    QLineEdit* count = frame->edStopTimes;
    for (const auto& [selection, text, refusal] :
         {std::tuple{QString("12 "), QString("12"), QString()}, {"1a2", "", kNotDigits}}) {
        SCOPED_TRACE(selection.toStdString());
        count->clear();
        QApplication::clipboard()->setText(selection, QClipboard::Selection);
        Click(count, 2);
        EXPECT_TRUE(Shows(count, text, refusal));
    }
}

TEST_F(X11Pastes, TheContextMenusPaste) {
    QLineEdit* similar = frame->edSimilar;
    for (const auto& [clip, refusal] :
         {std::pair{QString("\t80\n"), QString()}, {"8O", kNotDigits}}) {
        SCOPED_TRACE(clip.toStdString());
        Click(similar, 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return similar->hasFocus(); }, 5000));
        xdotool({"key", "ctrl+a"});
        QApplication::clipboard()->setText(clip);
        Click(similar, 3);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget(); }, 5000));
        xdotool({"key", "p"}); // "&Paste"
        EXPECT_TRUE(Shows(similar, refusal.isEmpty() ? "80" : similar->text(), refusal));
    }
}

} // namespace
} // namespace huetap::test
