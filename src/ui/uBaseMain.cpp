#include "uBaseMain.h"

#include "AppIcon.h"
#include "Product.h"
#include "ShellOpen.h"
#include "UAbout.h"
#include "UiFonts.h"
#include "engine/Guarded.h"

#include <QEvent>
#include <QMenuBar>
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

void TBaseForm::FormCreate() {
    // Without a notification area the icon simply does not show; the program
    // runs on.
    trayIcon_ = new QSystemTrayIcon(AppIcon(), this);
    trayIcon_->setToolTip(QStringLiteral("Tapwright"));
    connect(trayIcon_, &QSystemTrayIcon::activated, this, guarded(this, &TBaseForm::WMTrayNotify));
    trayIcon_->show();
    setWindowTitle(QString::fromUtf8(kProductTitle));
}

void TBaseForm::FormClose() {
    if (trayIcon_)
        trayIcon_->hide();
}

// A left click toggles the window; a double click is two clicks and toggles
// twice. The other buttons do nothing.
void TBaseForm::WMTrayNotify(QSystemTrayIcon::ActivationReason reason) {
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick)
        return;
    if (isVisible()) {
        hide();
    } else {
        show();
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
}

void TBaseForm::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized))
        return;
    // Minimising hides the window instead; done after the state change has
    // been handled, as window managers dislike a hide inside it.
    QTimer::singleShot(0, this, guarded(this, &TBaseForm::HideMinimized));
}

void TBaseForm::HideMinimized() {
    if (windowState() & Qt::WindowMinimized) {
        hide();
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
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
