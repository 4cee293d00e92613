#include "uFRMDefine.h"

#include "EditText.h"
#include "ScreenPixel.h"
#include "engine/Guarded.h"
#include "engine/uObject.h"
#include "platform/Desktop.h"
#include "search/ColorText.h"
#include "search/IntText.h"
#include "uCopy.h"

#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <memory>

namespace huetap {

TfrmDefine::TfrmDefine(QWidget* parent) : QWidget(parent), timerSetPoint(new QTimer(this)) {
    setupUi(this);
    // The frame paints no background of its own; plMain covers it.
    setAutoFillBackground(false);

    const std::pair<TUpDown*, QLineEdit*> spinners[] = {
        {UpDown9, edSimilar},   {UpDown6, edStopTimes}, {UpDown1, edIntHour},
        {UpDown2, edIntMinute}, {UpDown3, edIntSecond}, {UpDown4, edIntTen},
        {UpDown5, lblRanB},     {UpDown10, lblRanE},
    };
    for (const auto& [spinner, edit] : spinners)
        spinner->setAssociate(edit);
    for (QLineEdit* edit : {edSimilar, edStopTimes, edColorL, edColorR, edColorT, edColorB,
                            edIntHour, edIntMinute, edIntSecond, edIntTen})
        edit->installEventFilter(this);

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

bool TfrmDefine::eventFilter(QObject* watched, QEvent* event) {
    // Installed on the ten numeric edit boxes only. A key press that carries
    // several characters at once is dropped whole when any of them is.
    if (event->type() == QEvent::KeyPress) {
        for (QChar key : static_cast<QKeyEvent*>(event)->text()) {
            edPXKeyPress(watched, key);
            if (key.isNull())
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

namespace {
std::string utf8(const QLineEdit* edit) {
    return edit->text().toStdString();
}
// The job's arithmetic is signed 32-bit on the low 32 bits of each value;
// unsigned arithmetic gives those bits without overflow.
uint32_t low32(int64_t value) {
    return static_cast<uint32_t>(value);
}
} // namespace

void TfrmDefine::SaveToObj(TMouseObj& obj) const {
    obj.FPointMode = 2;
    obj.FStartMode = 0;
    obj.FButton = static_cast<uint8_t>(cbButton->currentIndex());
    obj.FAction = static_cast<uint8_t>(cbClick->currentIndex());
    const uint32_t hours = low32(StrToInt64(utf8(edIntHour)));
    const uint32_t minutes = low32(StrToInt64(utf8(edIntMinute)));
    const uint32_t seconds = low32(StrToInt64(utf8(edIntSecond)));
    const uint32_t tenths = low32(StrToInt64(utf8(edIntTen)));
    obj.FInterval =
        static_cast<int32_t>(hours * 3600000u + minutes * 60000u + seconds * 1000u + tenths * 100u);
    obj.FStopMode = rbStopClick->isChecked() ? 1 : 0;
    obj.FStopTimes = StrToInt(utf8(edStopTimes));
    obj.FAfterClick = 0;
    obj.FColor = utf8(edColor);
    obj.FPartScreen = !rbFulll->isChecked();
    obj.FScopeTop = StrToInt(utf8(edColorT));
    obj.FScopeBottom = StrToInt(utf8(edColorB));
    obj.FScopeLeft = StrToInt(utf8(edColorL));
    obj.FScopeRight = StrToInt(utf8(edColorR));
    obj.FColorSimilar = StrToInt(utf8(edSimilar));
    obj.FRandMin = static_cast<int32_t>(low32(StrToInt64(utf8(lblRanB))) * 100u);
    obj.FRandMax = static_cast<int32_t>(low32(StrToInt64(utf8(lblRanE))) * 1000u);
    obj.FIntervalMode = rbFixInt->isChecked() ? 0 : 1;
}

void TfrmDefine::btnCaptureColorClick() {
    if (!timerSetPoint->isActive())
        timerSetPoint->start();
    FCaptureColor = true;
    // The frame itself takes the focus, so that the next character typed
    // lands nowhere but still reaches the window's key preview.
    setFocus(Qt::OtherFocusReason);
}

void TfrmDefine::timerSetPointTimer() {
    ScreenPoint at;
    if (!desktop().cursorPos(at))
        return; // no pointer position this time: keep showing the last colour
    const uint32_t colour = GetScreenPixel(at.x, at.y);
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
}

void TfrmDefine::FrameKeyPress(QObject*, QChar&) {
    StopCapture();
}

void TfrmDefine::Button1Click() {
    QPointer<TfrmDefine> self(this);
    QPointer<QWidget> mainWindow(window());
    const auto showAgain = qScopeGuard([mainWindow] {
        if (mainWindow)
            mainWindow->show();
    });
    mainWindow->hide();     // Qt sends this to the window system at once
    desktop().sleepMs(200); // the desktop repaints where the window was
    auto overlay = std::make_unique<TfmCopy>();
    if (overlay->exec() == QDialog::Accepted && self) {
        SetEditText(edColorT, QString::number(overlay->FStartY));
        SetEditText(edColorB, QString::number(overlay->FEndY));
        SetEditText(edColorL, QString::number(overlay->FStartX));
        SetEditText(edColorR, QString::number(overlay->FEndX));
    }
    overlay.reset();
}

} // namespace huetap
