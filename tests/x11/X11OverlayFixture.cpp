// What the X11 overlay tests stand on; see X11OverlayFixture.h.
#include "support/Overlay.h"
#include "ui/uCopy.h"
#include "ui/uFRMDefine.h"

#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

#include "X11OverlayFixture.h"

namespace huetap::test {

void X11Overlay::SetUp() {
    window = std::make_unique<QWidget>();
    // Adding the frame to the window's layout makes the window its parent, so the window deletes
    // it and this pointer must not be used after that.
    frame = new TfrmDefine;
    (new QVBoxLayout(window.get()))->addWidget(frame);
    window->move(560, 330);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

void X11Overlay::TearDown() {
    for (QProcess* p : xdotools.findChildren<QProcess*>()) {
        // Waiting keeps a late xdotool from sending input into the next test. The state is checked
        // first because waitForFinished returns false for a process that has already ended.
        EXPECT_TRUE(p->state() == QProcess::NotRunning || p->waitForFinished(10000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
}

void X11Overlay::xdotool(const QString& commands) {
    auto* p = new QProcess(&xdotools);
    // Splits at every single space, so "key Escape" gives two arguments; quotes do not group
    // words.
    p->start(QStringLiteral("xdotool"), commands.split(' '));
}

void X11Overlay::Capture(const std::function<void(TfmCopy&)>& act) {
    EXPECT_TRUE(CaptureScope(*frame, act));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

QStringList X11Overlay::Edges() const {
    return ScopeEdges(*frame);
}

XWindowAttributes AttributesOf(Window w) {
    XWindowAttributes a{};
    XGetWindowAttributes(X11App::Client().display(), w, &a);
    return a;
}

} // namespace huetap::test
