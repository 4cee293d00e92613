/*
 * Gives the embedded panel its final settings during construction, before FormCreate runs, and
 * sets the interval box and its up-down both to 10.
 */
#include "uMain2.h"

#include "TUpDown.h"
#include "uFRMDefine.h"

#include <QLineEdit>
#include <QPushButton>

namespace huetap {

void ApplyMainWindowSettings(TfrmDefine& frame) {
    frame.btnCaptureColor->setEnabled(true);
    frame.edIntSecond->setText(QStringLiteral("10"));
    frame.UpDown3->setPosition(10);
}

TMainForm::TMainForm(QWidget* parent) : TMForm(parent) {
    ApplyMainWindowSettings(*frmDefine);
    FormCreate();
}

} // namespace huetap
