#pragma once
#include "uFMain.h"

namespace huetap {

class TfrmDefine;

// What the main window changes in the embedded panel's own settings.
void ApplyMainWindowSettings(TfrmDefine& frame);

// The program's main window: the run control with the final settings of the
// embedded panel (colour pick-up enabled, a fixed interval of 10 seconds).
class TMainForm : public TMForm {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
};

} // namespace huetap
