#pragma once
// Checks the numeric boxes of the settings panel before a run starts, so that
// a box that does not convert keeps the window idle and says why, instead of
// hiding the window with nothing running.

#include <QString>

class QLineEdit;

namespace huetap {

class TfrmDefine;

struct PanelProblem {
    QLineEdit* box = nullptr; // null when every box converts
    QString message;
};

// The first box, in the order the job is filled, whose text the conversion
// refuses, with a message that names the box and what it needs.
PanelProblem CheckPanel(const TfrmDefine& frame);

} // namespace huetap
