#pragma once
// The settings frame: the panel of controls in which the user sets up a
// colour-search click job, and the live colour pick-up. The controls are the
// form's (uFRMDefine.ui) and public, as the main window applies its own
// settings to some of them:
//   btnCaptureColor->setEnabled(true); edIntSecond->setText("10");
//   UpDown3->setPosition(10);

#include "ui_uFRMDefine.h"

#include <QPointer>
#include <QWidget>

class QTimer;

namespace huetap {

class TMouseObj;
class TNumberPaste;
class TfmPick;

class TfrmDefine : public QWidget, public ::Ui::TfrmDefine {
    Q_OBJECT

public:
    explicit TfrmDefine(QWidget* parent = nullptr);

    // The pick-up timer: 10 ms, stopped until a pick-up starts.
    QTimer* timerSetPoint;

    // Copies the controls into the job's fields, step by step. A box whose
    // text is not a number throws EConvertError at its step: the fields of
    // the earlier steps are written, the later ones keep their values.
    void SaveToObj(TMouseObj& obj) const;

    // The key filter of the ten numeric edit boxes: digits, Backspace, line
    // feed and carriage return pass; any other character becomes the null
    // character, which drops it.
    void edPXKeyPress(QObject* Sender, QChar& Key);

    // Colour pick-up: starts with btnCaptureColorClick, shows the pixel under
    // the mouse pointer at every timerSetPointTimer, ends with StopCapture.
    void btnCaptureColorClick();
    void timerSetPointTimer();
    void StopCapture();
    // The main window's key-press handler (through TKeyPreview): any
    // character typed ends the pick-up and goes on unchanged.
    void FrameKeyPress(QObject* Sender, QChar& Key);
    bool CaptureColor() const { return FCaptureColor; }
    // Where the pointer cannot be read, the pick-up runs on a frozen picture
    // of the screen; null when none is shown.
    TfmPick* FrozenPick() const;

    // "Capture Scope": hides the main window, lets the user drag the scope on
    // a snapshot of the screen (TfmCopy) and writes its corners into
    // edColorL/T/R/B; the main window comes back in every case.
    void Button1Click();
    // Whether the scope overlay is up.
    bool CapturingScope() const { return capturingScope_; }
    // Shows the colour value in the swatch and its colour text in edColor.
    void ShowColor(uint32_t colour);
    // The pastes into the ten numeric edit boxes (NumberPaste.h).
    TNumberPaste* Pastes() const { return pastes_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PickOnFrozenPicture();

    bool FCaptureColor = false;
    bool capturingScope_ = false;
    TNumberPaste* pastes_;
    QPointer<TfmPick> frozenPick_;
};

} // namespace huetap
