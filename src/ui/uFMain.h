#pragma once
// TMForm: the main window's run control. It embeds the settings frame, owns
// the job runner, carries START, STOP and EXIT and binds the two global
// hotkeys (Ctrl plus a function key).

#include "engine/BaseCtrl.h"
#include "engine/RunWindow.h"
#include "uBaseMain.h"

#include <QMessageBox>
#include <QPointer>

#include <memory>

class QLabel;
class QPushButton;

namespace huetap {

class SessionStatus;
class TOwnPixels;
class TfrmDefine;

// Hotkey ids and keys, as registered last.
extern int32_t AtomStart;
extern int32_t AtomStop;
extern uint32_t HotKeyStartVK;
extern uint32_t HotKeyStopVK;

class TMForm : public TBaseForm, public IRunWindow {
    Q_OBJECT
public:
    explicit TMForm(QWidget* parent = nullptr);
    ~TMForm() override;

    TfrmDefine* frmDefine;
    // Under the hotkey boxes: names a combination that another program holds,
    // where the keys are bound instead, or which keys the desktop gave;
    // hidden while every registration succeeds.
    QLabel* lblHotKeyTaken;
    QPushButton* btnExit;
    QPushButton* btnStart;
    QPushButton* btnStop;
    TBaseCtrlPtr FCtrl;

    void StartClick();
    void btnStopClick() override;
    void btnExitClick();
    // A hotkey press: the modifiers (kMod*) and the key.
    void WMHotKey(uint32_t modifiers, uint32_t vk);
    // What the start and the stop hotkey do, also when asked from outside.
    // HotKeyStart answers whether it started (not while clicking).
    bool HotKeyStart();
    void HotKeyStop();
    void RegisterHotKeys();
    void frmDefinecbHKStartChange();

    void SetCaption(const QString& text) override;
    // The name under which Start() and Stop() are offered on the session
    // bus; empty (as at start) where they are not.
    void SetBusName(const QString& name) { busName_ = name; }
    SkipList OwnWindows() const override;
    // Whether the window system says where our windows are (not Wayland's):
    // elsewhere, a search looks for them by their pixels.
    void SetPlacesKnown(bool known) { placesKnown_ = known; }
    void Clicked(const ScreenPoint& at, int32_t count) override;
    void ClickLimitReached() override;
    // Ends the run as STOP does, telling the run's listener why.
    void StopRun(RunEnd why);
    // A run of the job that `fill` writes (not the panel's), shown as START
    // shows one; false while a run goes or the scope is drawn.
    bool StartJob(const std::function<void(TMouseObj&)>& fill);
    // Told of each run's start, counted clicks and end.
    void SetRunEvents(RunEvents events) { runEvents_ = std::move(events); }
    // From a run's start to its end (false after a START that failed).
    bool RunOn() const { return runOn_; }
    // The message of the last START refused for a bad box; null if none.
    QMessageBox* PanelMessage() const { return panelMessage_; }
    // What the window says about the desktop's session (the portal's consent).
    SessionStatus* Consent() const { return session_; }

protected:
    void FormCreate();
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void InitForm();
    void FocusFirstControl();
    void FocusOnStop();
    void FocusAfterRun();
    void ShowFocusFrame(QWidget* before, QWidget* now);
    void FormClose();
    // The desktop's hotkey message; the id is not needed, the key says it all.
    void HotKeyPressed(int32_t id, uint32_t modifiers, uint32_t vk);
    void KeyPress(QObject* sender, QChar& key);
    QPushButton* CommandButtonFor(QChar key) const;
    void ShowTakenHotKeys(uint32_t startVK, uint32_t stopVK);
    void ShowKeysBoundInCompositor();
    void HotKeysGiven(const HotKeysStatus& keys);
    bool PanelAccepted();
    void BeginRun(const std::function<void(TMouseObj&)>& fill);
    void RunEnded();
    void StopForDesktop();
    QString HeldButtonNote() const;

    QPointer<QMessageBox> panelMessage_;
    QPointer<QWidget> focusBeforeRun_; // where the focus was when the run started
    QString busName_;
    bool placesKnown_;
    std::shared_ptr<TOwnPixels> ownPixels_;
    bool stopKeyHeld_ = false; // the stop hotkey was registered
    SessionStatus* session_ = nullptr;
    bool placed_ = false;
    bool closed_ = false;
    RunEvents runEvents_;
    bool runOn_ = false; // from a run's start to its end, for its listener
    RunEnd endReason_ = RunEnd::Stopped;
};

} // namespace huetap
