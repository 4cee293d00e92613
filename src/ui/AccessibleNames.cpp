// Accessible names and label buddies of the settings frame (see the header).
#include "AccessibleNames.h"

#include "TUpDown.h"
#include "uFRMDefine.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <utility>

namespace huetap {

namespace {

// The labels that stand before (or after) a box say what goes into it.
void tieLabels(TfrmDefine& f) {
    const std::pair<QLabel*, QWidget*> buddies[] = {
        {f.Label11, f.edSimilar},
        {f.Label13, f.edColorL},
        {f.Label15, f.edColorR},
        {f.Label14, f.edColorT},
        {f.Label16, f.edColorB},
        {f.Label3, f.edStopTimes},
        {f.Label6, f.cbButton},
        {f.Label7, f.cbClick},
        {f.Label8, f.cbHKStart},
        {f.Label10, f.cbHKStop},
        {f.edIntHourLabel, f.edIntHour},
        {f.edIntMinuteLabel, f.edIntMinute},
        {f.edIntSecondLabel, f.edIntSecond},
        {f.edIntTenLabel, f.edIntTen},
        {f.lblRanBLabel, f.lblRanB},
        {f.lblRanELabel, f.lblRanE},
    };
    for (const auto& [label, box] : buddies)
        label->setBuddy(box);
}

// Short labels ("L:", "1/10 S") read badly aloud and some boxes have none:
// these names say what each box holds.
void nameBoxes(TfrmDefine& f) {
    const std::pair<QWidget*, const char*> names[] = {
        {&f, "Settings"},
        {f.edCl, "Color swatch"},
        {f.edColor, "Color to find"},
        {f.edSimilar, "Color similar, percent"},
        {f.edColorL, "Scope left edge"},
        {f.edColorT, "Scope top edge"},
        {f.edColorR, "Scope right edge"},
        {f.edColorB, "Scope bottom edge"},
        {f.cbButton, "Mouse button"},
        {f.cbClick, "Mouse action"},
        {f.edStopTimes, "Stop after clicks"},
        {f.cbHKStart, "Start hotkey, Ctrl plus"},
        {f.cbHKStop, "Stop hotkey, Ctrl plus"},
        {f.edIntHour, "Fixed interval hours"},
        {f.edIntMinute, "Fixed interval minutes"},
        {f.edIntSecond, "Fixed interval seconds"},
        {f.edIntTen, "Fixed interval tenths of a second"},
        {f.lblRanB, "Random interval from, tenths of a second"},
        {f.lblRanE, "Random interval to, seconds"},
    };
    for (const auto& [widget, name] : names) {
        widget->setAccessibleName(QString::fromUtf8(name));
        // A drop-down's list is a control of its own to a screen reader.
        if (auto* box = qobject_cast<QComboBox*>(widget))
            box->view()->setAccessibleName(box->accessibleName());
    }
}

// The arrows are not in the tab chain (Up and Down in the box step), but a
// screen reader still lists them.
void nameSpinners(TfrmDefine& f) {
    for (TUpDown* spinner : f.findChildren<TUpDown*>()) {
        const QString box =
            spinner->associate() ? spinner->associate()->accessibleName() : QString();
        spinner->setAccessibleName(box);
        spinner->upButton()->setAccessibleName(QStringLiteral("Increase ") + box);
        spinner->downButton()->setAccessibleName(QStringLiteral("Decrease ") + box);
    }
}

} // namespace

void NameFrameControls(TfrmDefine& frame) {
    tieLabels(frame);
    nameBoxes(frame);
    nameSpinners(frame);
}

} // namespace huetap
