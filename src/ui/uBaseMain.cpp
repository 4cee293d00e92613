#include "uBaseMain.h"

#include "AppIcon.h"
#include "Product.h"
#include "ShellOpen.h"
#include "UAbout.h"
#include "UiFonts.h"
#include "common/Guarded.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTimer>

namespace huetap {

TBaseForm::TBaseForm(QWidget* parent) : QMainWindow(parent) {
    setFont(SansFont(11));
    setWindowIcon(AppIcon());
    MainMenu = menuBar();
    m1 = MainMenu->addAction(QStringLiteral("About"));
    m2 = MainMenu->addAction(QStringLiteral("Help"));
    connect(m1, &QAction::triggered, this, guarded(this, &TBaseForm::m1Click));
    connect(m2, &QAction::triggered, this, guarded(this, &TBaseForm::m2Click));
}

TBaseForm::~TBaseForm() = default;

namespace {
const QString kTrayTip = QStringLiteral("Tapwright");
} // namespace

namespace {

// Qt's icon in an X tray (its widget class QSystemTrayIconSys) reports a
// left click as soon as the button goes down; the window is to toggle when
// the button comes up. This takes the left presses (double-click presses
// too) away from that icon and reports each left release as the click.
class TTrayReleases : public QObject {
public:
    TTrayReleases(TBaseForm* form) : QObject(form), form_(form) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::MouseButtonRelease)
            return false;
        if (!watched->inherits("QSystemTrayIconSys") ||
            static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        if (type == QEvent::MouseButtonRelease)
            runGuarded([this] { form_->WMTrayNotify(QSystemTrayIcon::Trigger); });
        return true;
    }

private:
    TBaseForm* form_;
};

} // namespace

void TBaseForm::FormCreate() {
    // Without a notification area the icon simply does not show; the program
    // runs on, and the icon appears when a notification area does.
    trayIcon_ = new QSystemTrayIcon(AppIcon(), this);
    trayIcon_->setToolTip(kTrayTip);
    connect(trayIcon_, &QSystemTrayIcon::activated, this, guarded(this, &TBaseForm::WMTrayNotify));
    new TTrayReleases(this);
    trayIcon_->show();
    setWindowTitle(QString::fromUtf8(kProductTitle));
}

void TBaseForm::FormClose() {
    if (trayIcon_)
        trayIcon_->hide();
}

// Each left release toggles the window, so a double click toggles twice. Qt's
// Windows icon reports the second release of a double click as DoubleClick
// (and no Trigger); an X icon never reports one, as TTrayReleases takes its
// double-click presses and reports each release as a Trigger. The other
// buttons do nothing.
void TBaseForm::WMTrayNotify(QSystemTrayIcon::ActivationReason reason) {
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick)
        return;
    if (isVisible())
        hide();
    else
        BringToFront();
}

// Shown again as it was before it was minimised. The state goes first, while
// the window is still off the screen: mapped as minimised, it would come
// back as an icon.
void TBaseForm::ShowRestored() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
}

void TBaseForm::ShowRunInTray(const QString& progress, const QString& note) {
    if (!trayIcon_)
        return;
    const bool running = !progress.isEmpty();
    trayIcon_->setToolTip(kTrayTip + progress +
                          (running && !note.isEmpty() ? QLatin1Char('\n') + note : QString()));
    if (running != trayRunning_)
        trayIcon_->setIcon(running ? RunningAppIcon() : AppIcon());
    trayRunning_ = running;
}

void TBaseForm::BringToFront() {
    ShowRestored();
    // A window manager may offer minimise on dialogs too (openbox does on
    // every one) and minimise the window with them: they come back with it,
    // or one that blocks the window would stay out of sight.
    for (QDialog* dialog : findChildren<QDialog*>())
        if (dialog->isVisible() && dialog->isMinimized())
            dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == this || !modal->isVisible())
        return;
    modal->raise();
    modal->activateWindow();
}

void TBaseForm::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized))
        return;
    // Without a notification area nothing could bring a hidden window back:
    // it is minimised as usual then.
    if (!HasNotificationArea())
        return;
    // Minimising hides the window instead; done after the state change has
    // been handled, as window managers dislike a hide inside it.
    QTimer::singleShot(0, this, guarded(this, &TBaseForm::HideMinimized));
}

// Hidden, the window keeps its minimised state until it is shown again
// (ShowRestored): changing the state now would make the window manager
// restore a window that is no longer there, and leave its empty frame.
void TBaseForm::HideMinimized() {
    if (windowState() & Qt::WindowMinimized)
        hide();
}

bool TBaseForm::HasNotificationArea() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TBaseForm::LockRadioButtons(QWidget* container, bool lock) {
    for (QObject* child : container->children()) {
        if (auto* radio = qobject_cast<QRadioButton*>(child))
            radio->setEnabled(!lock);
        else if (auto* widget = qobject_cast<QWidget*>(child))
            LockRadioButtons(widget, lock);
    }
}

void TBaseForm::m1Click() {
    TFMAbout about(this);
    about.exec();
}

void TBaseForm::m2Click() {
    OpenHomePage();
}

} // namespace huetap
