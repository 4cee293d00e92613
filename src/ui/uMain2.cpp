#include "uMain2.h"

#include "TUpDown.h"
#include "uFRMDefine.h"

#include <QLineEdit>
#include <QPushButton>

namespace huetap {

TMainForm::TMainForm(QWidget* parent) : TMForm(parent) {
    frmDefine->btnCaptureColor->setEnabled(true);
    frmDefine->edIntSecond->setText(QStringLiteral("10"));
    frmDefine->UpDown3->setPosition(10);
    FormCreate();
}

} // namespace huetap
