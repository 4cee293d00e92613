#pragma once
// TBaseForm: the frame of the main window. It puts the program's icon in the
// notification area (a left click shows or hides the window), turns
// minimising into hiding, gives the window its menu and caption, and can lock
// the radio buttons of a container around a run.

#include <QMainWindow>
#include <QSystemTrayIcon>

class QAction;
class QMenuBar;

namespace huetap {

class TBaseForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TBaseForm(QWidget* parent = nullptr);
    ~TBaseForm() override;

    // Disables (lock) or enables every radio button inside the container, at
    // any depth; nothing else changes.
    static void LockRadioButtons(QWidget* container, bool lock);

    QMenuBar* MainMenu;
    QAction* m2; // "Help"
    QAction* m1; // "About"
    QSystemTrayIcon* TrayIcon() const { return trayIcon_; }

    // The notification-area icon's mouse message; public so tests can drive it.
    void WMTrayNotify(QSystemTrayIcon::ActivationReason reason);

    // Shows the window, no longer minimised.
    void ShowRestored();
    // The tray icon shows whether a run goes on, and its tip the run's
    // progress (the title's words after the product's name) after its own
    // text, then the note on lines of its own; an empty progress puts both
    // back.
    void ShowRunInTray(const QString& progress, const QString& note = {});
    // Shows the window in front and active; a modal dialog of ours stays in
    // front of it and keeps the focus.
    void BringToFront();

protected:
    void FormCreate();
    void FormClose();
    void changeEvent(QEvent* e) override;
    // Whether the desktop shows a notification area now, where the icon can
    // bring a hidden window back.
    virtual bool HasNotificationArea() const;

private:
    void m1Click();
    void m2Click();
    void HideMinimized();

    QSystemTrayIcon* trayIcon_ = nullptr;
    bool trayRunning_ = false;
};

} // namespace huetap
