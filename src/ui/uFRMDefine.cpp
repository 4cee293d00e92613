#include "uFRMDefine.h"

#include "AccessibleNames.h"
#include "EditText.h"
#include "FrozenPick.h"
#include "KeyPreview.h"
#include "NumberPaste.h"
#include "PanelCheck.h"
#include "ScreenPixel.h"
#include "common/Guarded.h"
#include "engine/uObject.h"
#include "platform/Desktop.h"
#include "search/ColorText.h"
#include "uCopy.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace huetap {

TfrmDefine::TfrmDefine(QWidget* parent) : QWidget(parent), timerSetPoint(new QTimer(this)) {
    setupUi(this);
    pastes_ = new TNumberPaste(this);
    // The frame paints no background of its own; plMain covers it.
    setAutoFillBackground(false);

    const std::pair<TUpDown*, QLineEdit*> spinners[] = {
        {UpDown9, edSimilar},   {UpDown6, edStopTimes}, {UpDown1, edIntHour},
        {UpDown2, edIntMinute}, {UpDown3, edIntSecond}, {UpDown4, edIntTen},
        {UpDown5, lblRanB},     {UpDown10, lblRanE},
    };
    for (const auto& [spinner, edit] : spinners)
        spinner->setAssociate(edit);
    NameFrameControls(*this);
    // Pasted text goes through TNumberPaste; whatever else puts text in
    // (an input method) goes in only when it is all digits, as typed ones.
    auto* digitsOnly =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (QLineEdit* edit : {edSimilar, edStopTimes, edColorL, edColorR, edColorT, edColorB,
                            edIntHour, edIntMinute, edIntSecond, edIntTen}) {
        edit->installEventFilter(this);
        edit->setValidator(digitsOnly);
    }

    // Every number shows whole up to its length limit (the count and the
    // similarity, which have none, up to their spinners' largest values), in
    // whatever font the system gives for the form's one.
    const std::pair<QLineEdit*, int> digits[] = {
        {edSimilar, 3},   {edStopTimes, 5}, {edColorL, 4},  {edColorR, 4},
        {edColorT, 4},    {edColorB, 4},    {edIntHour, 2}, {edIntMinute, 2},
        {edIntSecond, 2}, {edIntTen, 1},    {lblRanB, 3},   {lblRanE, 3},
    };
    for (const auto& [edit, count] : digits)
        FitDigits(edit, count);

    timerSetPoint->setInterval(10);
    connect(timerSetPoint, &QTimer::timeout, this, guarded(this, &TfrmDefine::timerSetPointTimer));
    connect(btnCaptureColor, &QPushButton::clicked, this,
            guarded(this, &TfrmDefine::btnCaptureColorClick));
    connect(Button1, &QPushButton::clicked, this, guarded(this, &TfrmDefine::Button1Click));
}

void TfrmDefine::edPXKeyPress(QObject*, QChar& Key) {
    const char16_t c = Key.unicode();
    if ((c >= u'0' && c <= u'9') || c == 8 || c == 10 || c == 13)
        return;
    Key = QChar();
}

namespace {
// Shortcuts that edit a box without typing into it; the filter lets them by.
bool isEditingShortcut(const QKeyEvent& key) {
    for (const auto command : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Paste,
                               QKeySequence::Undo, QKeySequence::Redo})
        if (key.matches(command))
            return true;
    return false;
}
} // namespace

bool TfrmDefine::eventFilter(QObject* watched, QEvent* event) {
    if (auto* box = qobject_cast<QLineEdit*>(watched); box && pastes_->Handle(box, event))
        return true;
    // Installed on the ten numeric edit boxes only. A key press that carries
    // several characters at once is dropped whole when any of them is. Keys
    // that type nothing (Tab, Delete) and the editing shortcuts go on to the
    // focus handling and the box.
    if (event->type() == QEvent::KeyPress && !TypesNoCharacter(*static_cast<QKeyEvent*>(event)) &&
        !isEditingShortcut(*static_cast<QKeyEvent*>(event))) {
        for (QChar key : static_cast<QKeyEvent*>(event)->text()) {
            edPXKeyPress(watched, key);
            if (key.isNull())
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

namespace {
// The job's arithmetic is signed 32-bit on the low 32 bits of each value;
// unsigned arithmetic gives those bits without overflow.
uint32_t low32(int64_t value) {
    return static_cast<uint32_t>(value);
}
// A 32-bit box's value, which its conversion has kept in range.
int32_t narrow(int64_t value) {
    return static_cast<int32_t>(value);
}
} // namespace

void TfrmDefine::SaveToObj(TMouseObj& obj) const {
    PanelReader box(*this);
    obj.FPointMode = 2;
    obj.FStartMode = 0;
    obj.FButton = static_cast<uint8_t>(cbButton->currentIndex());
    obj.FAction = static_cast<uint8_t>(cbClick->currentIndex());
    const uint32_t hours = low32(box.next(PanelBox::IntHour));
    const uint32_t minutes = low32(box.next(PanelBox::IntMinute));
    const uint32_t seconds = low32(box.next(PanelBox::IntSecond));
    const uint32_t tenths = low32(box.next(PanelBox::IntTen));
    obj.FInterval =
        static_cast<int32_t>(hours * 3600000u + minutes * 60000u + seconds * 1000u + tenths * 100u);
    obj.FStopMode = rbStopClick->isChecked() ? 1 : 0;
    obj.FStopTimes = narrow(box.next(PanelBox::StopTimes));
    obj.FAfterClick = 0;
    obj.FColor = edColor->text().toStdString();
    obj.FPartScreen = !rbFulll->isChecked();
    obj.FScopeTop = narrow(box.next(PanelBox::ScopeTop));
    obj.FScopeBottom = narrow(box.next(PanelBox::ScopeBottom));
    obj.FScopeLeft = narrow(box.next(PanelBox::ScopeLeft));
    obj.FScopeRight = narrow(box.next(PanelBox::ScopeRight));
    obj.FColorSimilar = narrow(box.next(PanelBox::Similar));
    obj.FRandMin = static_cast<int32_t>(low32(box.next(PanelBox::RandMin)) * 100u);
    obj.FRandMax = static_cast<int32_t>(low32(box.next(PanelBox::RandMax)) * 1000u);
    obj.FIntervalMode = rbFixInt->isChecked() ? 0 : 1;
}

void TfrmDefine::btnCaptureColorClick() {
    if (!timerSetPoint->isActive())
        timerSetPoint->start();
    FCaptureColor = true;
    // The frame itself takes the focus, so that the next character typed
    // lands nowhere but still reaches the window's key preview.
    setFocus(Qt::OtherFocusReason);
    if (!frozenPick_ && !session().readsPointer)
        PickOnFrozenPicture();
}

// The desktop cannot say where the pointer is (wlroots), but a window of ours
// sees it: the user points at the colour on a picture of the screen.
void TfrmDefine::PickOnFrozenPicture() {
    auto* pick = new TfmPick(this);
    pick->setAttribute(Qt::WA_DeleteOnClose);
    pick->OnColor = guarded(this, &TfrmDefine::ShowColor);
    connect(pick, &QDialog::finished, this, guarded(this, &TfrmDefine::StopCapture));
    frozenPick_ = pick;
    pick->ShowOnEveryScreen();
}

TfmPick* TfrmDefine::FrozenPick() const {
    return frozenPick_;
}

void TfrmDefine::timerSetPointTimer() {
    ScreenPoint at;
    if (!desktop().cursorPos(at))
        return; // no pointer position this time: keep showing the last colour
    ShowColor(GetScreenPixel(at.x, at.y));
}

void TfrmDefine::ShowColor(uint32_t colour) {
    edColor->setText(QString::fromStdString(ColorToString(static_cast<int32_t>(colour))));
    QPalette swatch = edCl->palette();
    swatch.setColor(QPalette::Base,
                    QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    edCl->setPalette(swatch);
}

void TfrmDefine::StopCapture() {
    if (!FCaptureColor)
        return;
    timerSetPoint->stop();
    FCaptureColor = false;
    if (TfmPick* pick = frozenPick_) {
        frozenPick_ = nullptr; // a new pick-up must not wait for its deletion
        pick->close();
    }
}

void TfrmDefine::FrameKeyPress(QObject*, QChar&) {
    StopCapture();
}

void TfrmDefine::Button1Click() {
    QPointer<TfrmDefine> self(this);
    QPointer<QWidget> mainWindow(window());
    capturingScope_ = true;
    const auto showAgain = qScopeGuard([self, mainWindow] {
        if (self)
            self->capturingScope_ = false;
        if (mainWindow)
            mainWindow->show();
    });
    mainWindow->hide();     // Qt sends this to the window system at once
    desktop().sleepMs(200); // the desktop repaints where the window was
    auto overlay = std::make_unique<TfmCopy>();
    if (overlay->exec() == QDialog::Accepted && self) {
        // The two corners, ordered: a scope dragged up or left is the same
        // rectangle, and the search takes only left <= right, top <= bottom.
        const auto [top, bottom] = std::minmax(overlay->FStartY, overlay->FEndY);
        const auto [left, right] = std::minmax(overlay->FStartX, overlay->FEndX);
        SetEditText(edColorT, QString::number(top));
        SetEditText(edColorB, QString::number(bottom));
        SetEditText(edColorL, QString::number(left));
        SetEditText(edColorR, QString::number(right));
    }
    overlay.reset();
}

} // namespace huetap
