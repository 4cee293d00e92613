// The base window: radio locking, the tray toggle, minimise-to-hide, About.
#include "ui/UAbout.h"
#include "ui/uBaseMain.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace huetap;

namespace {

// The desktop's notification area is the test's to say.
class BaseForm : public TBaseForm {
public:
    // notificationArea_ is set before FormCreate runs, and a virtual call made from this
    // constructor's body already reaches the override below.
    explicit BaseForm(bool notificationArea = true) : notificationArea_(notificationArea) {
        FormCreate();
    }

protected:
    bool HasNotificationArea() const override { return notificationArea_; }

private:
    bool notificationArea_;
};

// Records the URLs that the desktop would open.
class UrlSink : public QObject {
    Q_OBJECT
public:
    UrlSink() {
        // Qt looks the slot up by name at run time, so renaming open means changing these strings
        // too.
        QDesktopServices::setUrlHandler("https", this, "open");
        QDesktopServices::setUrlHandler("mailto", this, "open");
    }
    // URL handlers are process-wide: a second sink alive at the same time would take over both
    // schemes.
    ~UrlSink() override {
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("mailto");
    }
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toString(); }
};

} // namespace

TEST(LockRadioButtons, ReachesRadioButtonsAtAnyDepthAndNothingElse) {
    QWidget root;
    auto* top = new QRadioButton(&root);
    auto* box = new QGroupBox(&root);
    auto* inner = new QWidget(box);
    auto* deep = new QRadioButton(inner);
    auto* label = new QLabel(inner);
    box->setEnabled(true);
    // Starts disabled, so an unlock that merely restored the earlier state would fail the last
    // check.
    deep->setEnabled(false);

    TBaseForm::LockRadioButtons(&root, true);
    EXPECT_FALSE(top->isEnabled());
    EXPECT_FALSE(deep->isEnabled());
    // In Qt a disabled parent disables its children, so an enabled box and label show that deep
    // was disabled itself, not through its container.
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(label->isEnabled());

    // Unlocking enables every radio button, whatever it was before.
    TBaseForm::LockRadioButtons(&root, false);
    EXPECT_TRUE(top->isEnabled());
    EXPECT_TRUE(deep->isEnabled());
}

TEST(BaseForm, CreationSetsCaptionAndTrayTip) {
    BaseForm form;
    EXPECT_EQ(form.windowTitle(), "Huetap 2.6.4");
    ASSERT_NE(form.TrayIcon(), nullptr);
    EXPECT_EQ(form.TrayIcon()->toolTip(), "Tapwright");
    EXPECT_EQ(form.m1->text(), "About");
    EXPECT_EQ(form.m2->text(), "Help");
}

TEST(BaseForm, TrayLeftClickTogglesAndOtherButtonsDoNothing) {
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        bool toggles;
    } cases[] = {
        {QSystemTrayIcon::Trigger, true},
        // The second release of a double click, as Qt's Windows icon reports
        // it (after a Trigger for the first).
        {QSystemTrayIcon::DoubleClick, true},
        {QSystemTrayIcon::Context, false},
        {QSystemTrayIcon::MiddleClick, false},
    };
    for (const auto& c : cases) {
        BaseForm form;
        form.show();
        // With Trigger the form goes from shown to hidden to shown; with Context it stays shown
        // through both calls, so the second check expects true in either case.
        form.WMTrayNotify(c.reason);
        EXPECT_EQ(form.isVisible(), !c.toggles) << c.reason;
        form.WMTrayNotify(c.reason);
        EXPECT_TRUE(form.isVisible()) << c.reason;
    }
}

TEST(BaseForm, MinimisingHidesAndTheTrayBringsItBackNotMinimised) {
    BaseForm form;
    form.show();
    form.setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!form.isVisible());
    form.WMTrayNotify(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(form.isVisible());
    // isVisible is true for a minimised window as well, so the flag needs its own check.
    EXPECT_FALSE(form.windowState() & Qt::WindowMinimized);
}

// Without a notification area nothing could bring a hidden window back.
TEST(BaseForm, WithoutANotificationAreaMinimisingMinimises) {
    BaseForm form(false);
    form.show();
    form.setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    // The second turn lets anything queued during the first one run, so a late hide would show up
    // in the checks.
    QApplication::processEvents();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.windowState() & Qt::WindowMinimized);
}

TEST(BaseForm, HelpOpensTheHomePage) {
    UrlSink sink;
    BaseForm form;
    form.m2->trigger();
    // Stops the test here if nothing was opened, as the next line reads the first entry.
    ASSERT_EQ(sink.opened.size(), 1);
    EXPECT_TRUE(sink.opened[0].startsWith("https://"));
}

TEST(About, ShowsTheNameAndOpensLinksWithoutClosing) {
    UrlSink sink;
    TFMAbout about(nullptr);
    about.show();
    EXPECT_EQ(about.windowTitle(), "About ");
    EXPECT_EQ(about.Label1->text(), "Huetap 2.6.4");

    QTest::mouseClick(about.Label5, Qt::LeftButton);
    QTest::mouseClick(about.Label7, Qt::LeftButton);
    ASSERT_EQ(sink.opened.size(), 2);
    EXPECT_TRUE(sink.opened[0].startsWith("https://"));
    EXPECT_TRUE(sink.opened[1].startsWith("mailto:"));
    // A click on the dialog itself closes it, as the next test shows, so a click on a link must
    // not count as one.
    EXPECT_TRUE(about.isVisible());
}

TEST(About, PlainLabelsAndKeysDoNothingAClickOnTheDialogClosesIt) {
    TFMAbout about(nullptr);
    about.show();
    for (QLabel* label : {about.Label1, about.Label4, about.Label6})
        QTest::mouseClick(label, Qt::LeftButton);
    // A plain QDialog is rejected by Escape; this one has to ignore it and stay open.
    QTest::keyClick(&about, Qt::Key_Escape);
    QTest::keyClick(&about, Qt::Key_Return);
    EXPECT_TRUE(about.isVisible());

    QTest::mouseClick(&about, Qt::LeftButton, {}, QPoint(5, 110));
    EXPECT_FALSE(about.isVisible());
    // result() starts out as Rejected, so a dialog that was only hidden, or closed through
    // reject(), would fail here.
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

#include "test_base.moc"
