#pragma once
// The settings panel's numeric boxes, listed once: the order in which the job
// reads them and how wide a number each holds. Both the check before a run
// starts and the copy into the job (SaveToObj) walk this list, so that a box
// that does not convert keeps the window idle and says why, instead of
// hiding the window with nothing running.

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

class QLineEdit;
namespace Ui {
class TfrmDefine;
}

namespace huetap {

class TfrmDefine;

enum class PanelBox : uint8_t {
    IntHour,
    IntMinute,
    IntSecond,
    IntTen,
    StopTimes,
    ScopeTop,
    ScopeBottom,
    ScopeLeft,
    ScopeRight,
    Similar,
    RandMin,
    RandMax,
};

using PanelEdit = QLineEdit* ::Ui::TfrmDefine::*; // the box in the frame

struct PanelBoxInfo {
    PanelBox id;
    PanelEdit edit;
    bool wide; // read with the 64-bit conversion
    const char* name;
    const char* range; // what the box holds, for a message
};

// In the order the job is filled from the panel.
extern const std::array<PanelBoxInfo, 12> kPanelBoxes;

// Reads the boxes in the list's order, each with its own width's conversion,
// which throws EConvertError for text that is not such a number. Asking for
// a box out of turn is a programming error (std::logic_error).
class PanelReader {
public:
    explicit PanelReader(const TfrmDefine& frame) : frame_(frame) {}
    int64_t next(PanelBox box);

private:
    const TfrmDefine& frame_;
    std::size_t at_ = 0;
};

struct PanelProblem {
    QLineEdit* box = nullptr; // null when every box converts
    QString message;
};

// The first box, in the list's order, whose text the conversion refuses,
// with a message that names the box and what it needs; else the first box
// whose value makes the job impossible or plainly unintended (a scope with
// no pixel, an interval of 0, random bounds below 0 or the wrong way round,
// a similarity outside 60 to 100) where the value plays a part.
PanelProblem CheckPanel(const TfrmDefine& frame);

// The check's own words for a box of `frame` that holds what it should not:
// "<box> holds "<text>"; it needs <need>.", and the need "a whole number
// from <range>".
PanelProblem RefuseBox(const TfrmDefine& frame, PanelBox box, const QString& need);
QString WholeNumber(PanelBox box);

} // namespace huetap
