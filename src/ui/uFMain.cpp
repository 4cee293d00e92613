#include "uFMain.h"

#include "HiddenWindows.h"
#include "KeyPreview.h"
#include "OwnPixels.h"
#include "PanelCheck.h"
#include "Product.h"
#include "SessionStatus.h"
#include "UiFonts.h"
#include "common/Guarded.h"
#include "platform/Desktop.h"
#include "platform/KeyText.h"
#include "uFRMDefine.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace huetap {

int32_t AtomStart = 0;
int32_t AtomStop = 0;
uint32_t HotKeyStartVK = 0;
uint32_t HotKeyStopVK = 0;

namespace {

const QString kIdleCaption = QString::fromUtf8(kProductTitle);
const QString kRunningCaption = kIdleCaption + QStringLiteral("  running..");
constexpr int kClickButtonDown = 2; // the item "Button Down" of cbClick

QPushButton* makeButton(QWidget* parent, const QString& text, QRect bounds, bool strong) {
    auto* b = new QPushButton(text, parent);
    b->setGeometry(bounds);
    b->setAutoDefault(false);
    if (strong) {
        QFont f = SansFont(11);
        f.setBold(true);
        b->setFont(f);
        // Blue only while enabled: a disabled button keeps the style's
        // greyed text, so START and STOP show which one works.
        QPalette palette = b->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::ButtonText, Qt::blue);
        b->setPalette(palette);
    }
    return b;
}

// Controls into which typed characters go; elsewhere a button's letter alone
// presses the button.
bool takesCharacters(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w);
}

// The window's frame in screen pixels, rounded outwards so that no pixel of
// it is left at a scaled screen's edges. A window embedded into another
// program's (the tray icon) has its geometry in that window; mapToGlobal
// asks the window system.
ScreenRect screenRectOf(const QWidget& w) {
    const QPoint offset = w.mapToGlobal(QPoint(0, 0)) - w.geometry().topLeft();
    const QRect r = w.frameGeometry().translated(offset);
    const qreal scale = w.devicePixelRatioF();
    auto edge = [scale](int logical, double (*round)(double)) {
        return static_cast<int32_t>(round(logical * scale));
    };
    return {edge(r.left(), std::floor), edge(r.top(), std::floor),
            edge(r.left() + r.width(), std::ceil), edge(r.top() + r.height(), std::ceil)};
}

// The program's hotkeys: Ctrl with a function key.
QString controlKey(uint32_t vk) {
    return QString::fromStdString(keyText(kModControl, vk));
}

} // namespace

TMForm::TMForm(QWidget* parent)
    : TBaseForm(parent),
      placesKnown_(!QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))),
      ownPixels_(std::make_shared<TOwnPixels>()) {
    // Fixed in size: on Windows the last hint takes the sizing border away.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* client = new QWidget(this);
    setCentralWidget(client);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    frmDefine = new TfrmDefine(client);
    // The panel's number boxes are as wide as their digits need in the font
    // the system gives; where that needs more than the panel's 401 pixels,
    // the panel and the window widen by the difference and the buttons keep
    // their places from the left, the middle and the right.
    const int wider = std::max(0, frmDefine->minimumSizeHint().width() - 401);
    client->setFixedSize(412 + wider, 395);
    frmDefine->setGeometry(8, 2, 401 + wider, 348);
    lblHotKeyTaken = new QLabel(frmDefine->GroupBox5);
    lblHotKeyTaken->setObjectName(QStringLiteral("lblHotKeyTaken"));
    lblHotKeyTaken->hide();
    frmDefine->layoutHotKeys->addWidget(lblHotKeyTaken, 2, 0, 1, 3);
    btnExit = makeButton(client, QStringLiteral("&EXIT"), {283 + wider, 358, 117, 29}, false);
    btnStart = makeButton(client, QStringLiteral("&START"), {10, 358, 117, 29}, true);
    btnStop = makeButton(client, QStringLiteral("S&TOP"), {146 + wider / 2, 358, 117, 29}, true);
    // The buttons follow the panel's last control in the tab order (they are
    // made after it): from the frame itself, as after "Start to capture
    // color", Tab goes into the panel, not to EXIT.
    setTabOrder(btnExit, btnStart);
    setTabOrder(btnStart, btnStop);
    // Wherever the focus is, the control shows its focus frame, not only
    // after a Tab (Qt forgets the mark that asks for it on the way).
    connect(qApp, &QApplication::focusChanged, this, guarded(this, &TMForm::ShowFocusFrame));

    connect(btnStop, &QPushButton::clicked, this, guarded(this, &TMForm::btnStopClick));
    connect(btnExit, &QPushButton::clicked, this, guarded(this, &TMForm::btnExitClick));
    for (QComboBox* box : {frmDefine->cbHKStart, frmDefine->cbHKStop})
        connect(box, &QComboBox::activated, this, guarded(this, &TMForm::frmDefinecbHKStartChange));
}

TMForm::~TMForm() {
    // The application outlives this form: QWidget's destructor moves the
    // focus and would call the handler on a form already half destroyed.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    runGuarded([this] { FormClose(); });
}

void TMForm::FormCreate() {
    TBaseForm::FormCreate();
    InitForm();
}

void TMForm::InitForm() {
    FCtrl.reset(new TBaseCtrl);
    session_ = new SessionStatus(*this, guarded(this, &TMForm::StopForDesktop),
                                 guarded(this, &TMForm::StartClick));
    btnStart->setEnabled(true);
    btnStop->setEnabled(false);
    desktop().setHotKeyHandler(guarded(this, &TMForm::HotKeyPressed));
    desktop().setHotKeysHandler(guarded(this, &TMForm::HotKeysGiven));
    RegisterHotKeys();
    new TKeyPreview(this, guarded(this, &TMForm::KeyPress));
    new THiddenWindows(this);
    connect(btnStart, &QPushButton::clicked, this, guarded(this, &TMForm::StartClick));
    FocusFirstControl();
}

void TMForm::ShowFocusFrame(QWidget*, QWidget* now) {
    if (now && now->window() == this)
        setAttribute(Qt::WA_KeyboardFocusChange);
}

// The focus starts on the panel's first control that takes it, not on EXIT
// (a first Space or Enter would end the program).
void TMForm::FocusFirstControl() {
    for (QWidget* w = frmDefine->nextInFocusChain(); w != frmDefine; w = w->nextInFocusChain())
        if (frmDefine->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

// A focus left on START or in the panel would move on to EXIT as they are
// disabled: shown during the run, a Space would end the program and every
// setting with it. It goes to STOP instead (enabled first, so that it can
// take it), from wherever it was; a START in the wait phase keeps the place
// of the first.
void TMForm::FocusOnStop() {
    if (btnStart->isEnabled())
        focusBeforeRun_ = focusWidget();
    btnStop->setEnabled(true);
    btnStop->setFocus(Qt::OtherFocusReason);
}

// Back where it was before the run, or on START where that place takes no
// focus now; never on EXIT.
void TMForm::FocusAfterRun() {
    QWidget* back = focusBeforeRun_;
    focusBeforeRun_ = nullptr;
    if (!back || back == btnExit || !back->isEnabled() || back->focusPolicy() == Qt::NoFocus)
        back = btnStart;
    back->setFocus(Qt::OtherFocusReason);
}

void TMForm::SetCaption(const QString& text) {
    setWindowTitle(text);
    // "  running..", "   times:12"; nothing when idle.
    const QString progress =
        text.startsWith(kIdleCaption) ? text.mid(kIdleCaption.size()) : QString();
    ShowRunInTray(progress, progress.isEmpty() ? QString() : HeldButtonNote());
}

// While "Button Down" holds the button, each click of the user presses the
// held button and lets go of it over the target: neither the tray icon nor
// STOP nor EXIT can be reached. The tray's tip says what still stops the run.
QString TMForm::HeldButtonNote() const {
    if (frmDefine->cbClick->currentIndex() != kClickButtonDown)
        return {};
    QStringList ways;
    if (session().grabsKeys && stopKeyHeld_)
        ways << controlKey(HotKeyStopVK);
    else if (!session().grabsKeys && desktop().hotKeysStatus().given)
        ways << QStringLiteral("the stop hotkey");
    if (!busName_.isEmpty())
        ways << QStringLiteral("Stop() of %1 on the session bus").arg(busName_);
    const QString held =
        QStringLiteral("\"Button Down\" holds the %1: clicks do not reach %2")
            .arg(frmDefine->cbButton->currentText().toLower(), QString::fromUtf8(kProductName));
    return held + QLatin1Char('\n') +
           (ways.isEmpty() ? QStringLiteral("No stop hotkey works: only a click limit ends it")
                           : QStringLiteral("Stop it with ") + ways.join(QStringLiteral(" or ")));
}

// Every window of ours that shows (this one, the scope overlay, the frozen
// picture, About, a message, the tray icon), frame included.
SkipList TMForm::OwnWindows() const {
    SkipList shown;
    // A Wayland client does not know where its windows are, except those
    // that fill the screen (the frozen pictures). The others are looked for
    // by their pixels in the search's picture; one that is not found there
    // (a fractional scale blends its pixels, another window covers it) is
    // searched as any other place, since no rectangle would be right.
    std::vector<QPointer<QWidget>> unplaced;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->isMinimized())
            continue;
        if (!placesKnown_ && !w->isFullScreen() && w->geometry() != w->screen()->geometry())
            unplaced.emplace_back(w);
        else
            shown.known.push_back(screenRectOf(*w));
    }
    if (!unplaced.empty())
        shown.findIn = [pixels = ownPixels_, unplaced](const ScreenPixels& picture) {
            return pixels->find(unplaced, picture);
        };
    return shown;
}

void TMForm::StartClick() {
    if (!PanelAccepted() || !session_->readyToStart())
        return;
    BeginRun([this](TMouseObj& job) { frmDefine->SaveToObj(job); });
}

bool TMForm::StartJob(const std::function<void(TMouseObj&)>& fill) {
    if (!FCtrl || btnStop->isEnabled() || frmDefine->CapturingScope())
        return false;
    BeginRun(fill);
    return true;
}

void TMForm::BeginRun(const std::function<void(TMouseObj&)>& fill) {
    frmDefine->StopCapture();
    SetCaption(kRunningCaption);
    hide();
    FocusOnStop();
    btnStart->setEnabled(false);
    LockRadioButtons(this, true);
    frmDefine->plMain->setEnabled(false);
    fill(*FCtrl);
    FCtrl->Start(this);
    runOn_ = true;
    if (runEvents_.started)
        runEvents_.started();
}

// A box that does not convert would end START half-way, with the window
// hidden and nothing running: refuse it up front, in view, and say why.
bool TMForm::PanelAccepted() {
    const PanelProblem problem = CheckPanel(*frmDefine);
    if (!problem.box)
        return true;
    BringToFront();
    problem.box->setFocus();
    problem.box->selectAll();
    if (panelMessage_)
        panelMessage_->close();
    panelMessage_ =
        new QMessageBox(QMessageBox::Warning, kIdleCaption,
                        QStringLiteral("Cannot start: ") + problem.message, QMessageBox::Ok, this);
    panelMessage_->setAttribute(Qt::WA_DeleteOnClose);
    panelMessage_->open();
    return false;
}

void TMForm::btnStopClick() {
    if (FCtrl)
        FCtrl->Stop();
    const bool wasRunning = btnStop->isEnabled();
    btnStart->setEnabled(true);
    btnStop->setEnabled(false);
    frmDefine->plMain->setEnabled(true);
    LockRadioButtons(this, false);
    if (wasRunning)
        FocusAfterRun();
    // A minimised window is restored; while the scope is drawn, the overlay
    // brings the window back when it closes.
    if (!frmDefine->CapturingScope())
        BringToFront();
    SetCaption(kIdleCaption);
    RunEnded();
}

void TMForm::StopRun(RunEnd why) {
    endReason_ = why;
    btnStopClick();
}

// The desktop no longer answers: a run would click on a stale picture.
void TMForm::StopForDesktop() {
    if (btnStop->isEnabled())
        StopRun(RunEnd::Desktop);
}

void TMForm::RunEnded() {
    const RunEnd why = std::exchange(endReason_, RunEnd::Stopped);
    if (std::exchange(runOn_, false) && runEvents_.ended)
        runEvents_.ended(why);
}

void TMForm::Clicked(const ScreenPoint& at, int32_t count) {
    if (runEvents_.clicked)
        runEvents_.clicked(at, count);
}

void TMForm::ClickLimitReached() {
    StopRun(RunEnd::Limit);
}

void TMForm::btnExitClick() {
    close();
}

void TMForm::WMHotKey(uint32_t modifiers, uint32_t vk) {
    if (modifiers != kModControl)
        return;
    // One key may serve both: it starts unless a click phase runs.
    if (vk == HotKeyStartVK && HotKeyStart())
        return;
    if (vk == HotKeyStopVK)
        HotKeyStop();
}

bool TMForm::HotKeyStart() {
    // While the scope is drawn the frozen picture covers the screen: a run
    // would only find the picture.
    if (!FCtrl || FCtrl->FRunning || frmDefine->CapturingScope())
        return false;
    StartClick();
    return true;
}

void TMForm::HotKeyStop() {
    btnStopClick();
}

void TMForm::HotKeyPressed(int32_t, uint32_t modifiers, uint32_t vk) {
    WMHotKey(modifiers, vk);
}

void TMForm::RegisterHotKeys() {
    Desktop& d = desktop();
    d.unregisterHotKey(AtomStart);
    d.unregisterHotKey(AtomStop);
    HotKeyStartVK = static_cast<uint32_t>(frmDefine->cbHKStart->currentIndex()) + kKeyF1;
    HotKeyStopVK = static_cast<uint32_t>(frmDefine->cbHKStop->currentIndex()) + kKeyF1;
    AtomStart = d.addAtom(kStartHotKeyName);
    const bool startHeld = d.registerHotKey(AtomStart, kModControl, HotKeyStartVK);
    AtomStop = d.addAtom(kStopHotKeyName);
    const bool stopHeld = d.registerHotKey(AtomStop, kModControl, HotKeyStopVK);
    // The same key for both is ours already: it does both jobs.
    const bool stopShared = HotKeyStopVK == HotKeyStartVK && startHeld;
    stopKeyHeld_ = stopHeld || stopShared;
    if (!session().grabsKeys) {
        HotKeysGiven(desktop().hotKeysStatus());
        return;
    }
    ShowTakenHotKeys(startHeld ? 0 : HotKeyStartVK, stopHeld || stopShared ? 0 : HotKeyStopVK);
}

// Without a word, a taken hotkey would simply do nothing (or start another
// program's run); a line under the boxes says which, without a box in the way.
void TMForm::ShowTakenHotKeys(uint32_t startVK, uint32_t stopVK) {
    QStringList taken;
    for (uint32_t vk : {startVK, stopVK}) {
        const QString name = controlKey(vk);
        if (vk && !taken.contains(name))
            taken << name;
    }
    lblHotKeyTaken->setText(QStringLiteral("In use elsewhere: ") +
                            taken.join(QStringLiteral(", ")));
    lblHotKeyTaken->setVisible(!taken.isEmpty());
}

// Where no program may grab keys, the boxes alone would promise keys that do
// nothing: the line says where they are bound instead.
void TMForm::ShowKeysBoundInCompositor() {
    const QString place = QString::fromStdString(session().keysPlace);
    lblHotKeyTaken->setText(QStringLiteral("Bind the keys ") + place);
    lblHotKeyTaken->setToolTip(
        QStringLiteral("Bind %1 and %2 %3 to Start and Stop of %4 on the session bus; %5")
            .arg(controlKey(HotKeyStartVK), controlKey(HotKeyStopVK), place,
                 QString::fromUtf8(kAppId), QString::fromStdString(session().keysHelp)));
    lblHotKeyTaken->setVisible(true);
}

// A desktop that hands out the keys itself says which work where they are
// not the ones in the boxes; until it gives any, the keys are bound by hand.
// The line has the width of the hotkey group only (known once the window
// shows): a longer text ends in an ellipsis, and the tooltip says it all.
void TMForm::HotKeysGiven(const HotKeysStatus& keys) {
    if (closed_ || session().grabsKeys)
        return;
    if (!keys.given) {
        ShowKeysBoundInCompositor();
        return;
    }
    const QString text = QString::fromStdString(keys.text);
    lblHotKeyTaken->setText(
        lblHotKeyTaken->fontMetrics().elidedText(text, Qt::ElideRight, lblHotKeyTaken->width()));
    lblHotKeyTaken->setToolTip(QString::fromStdString(keys.detail));
    lblHotKeyTaken->setVisible(!text.isEmpty());
}

void TMForm::frmDefinecbHKStartChange() {
    RegisterHotKeys();
}

// The window's key preview. During a colour pick-up a character only ends
// it. Otherwise a button's letter is a command where the focus takes no
// characters (and Enter presses a focused button).
void TMForm::KeyPress(QObject* sender, QChar& key) {
    // The key that takes the colour does nothing else: an edit box with the
    // focus gets its character, a button never its command.
    if (frmDefine->CaptureColor()) {
        frmDefine->FrameKeyPress(sender, key);
        if (!takesCharacters(focusWidget()))
            key = QChar();
        return;
    }
    QPushButton* command = CommandButtonFor(key);
    if (command) {
        key = QChar();
        command->click();
        return;
    }
    frmDefine->FrameKeyPress(sender, key);
}

QPushButton* TMForm::CommandButtonFor(QChar key) const {
    QWidget* focus = focusWidget();
    if (takesCharacters(focus))
        return nullptr;
    if (key == QChar(u'\r'))
        return qobject_cast<QPushButton*>(focus);
    const QChar letter = key.toUpper();
    QPushButton* button = letter == u'S'   ? btnStart
                          : letter == u'T' ? btnStop
                          : letter == u'E' ? btnExit
                                           : nullptr;
    return button && button->isEnabled() ? button : nullptr;
}

void TMForm::showEvent(QShowEvent* e) {
    TBaseForm::showEvent(e);
    // Laid out now: the desktop's keys are fitted to the line's width.
    if (!session().grabsKeys)
        HotKeysGiven(desktop().hotKeysStatus());
    if (placed_)
        return;
    // Centred on the desktop when first shown; afterwards it stays put.
    placed_ = true;
    if (QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TMForm::closeEvent(QCloseEvent* e) {
    runGuarded([this] { FormClose(); });
    e->accept();
    // The main window's close ends the program, also when it was hidden.
    QTimer::singleShot(0, qApp, guarded(&QCoreApplication::quit));
}

void TMForm::FormClose() {
    if (closed_)
        return;
    closed_ = true;
    frmDefine->timerSetPoint->stop();
    desktop().unregisterHotKey(AtomStart);
    desktop().unregisterHotKey(AtomStop);
    desktop().setHotKeyHandler(nullptr);
    desktop().setHotKeysHandler(nullptr);
    endReason_ = RunEnd::Exit;
    RunEnded();
    runEvents_ = {};
    FCtrl.reset(); // a tick still on the stack frees it when it returns
    TBaseForm::FormClose();
}

} // namespace huetap
