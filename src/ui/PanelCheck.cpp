#include "PanelCheck.h"

#include "search/IntText.h"
#include "uFRMDefine.h"

#include <stdexcept>

namespace huetap {

using Form = ::Ui::TfrmDefine;

const std::array<PanelBoxInfo, 12> kPanelBoxes = {{
    {PanelBox::IntHour, &Form::edIntHour, true, "Hours of the fixed interval", "0 to 99"},
    {PanelBox::IntMinute, &Form::edIntMinute, true, "Minutes of the fixed interval", "0 to 99"},
    {PanelBox::IntSecond, &Form::edIntSecond, true, "Seconds of the fixed interval", "0 to 99"},
    {PanelBox::IntTen, &Form::edIntTen, true, "Tenths of a second of the fixed interval", "0 to 9"},
    {PanelBox::StopTimes, &Form::edStopTimes, false, "Number of clicks to stop after",
     "1 to 99999"},
    {PanelBox::ScopeTop, &Form::edColorT, false, "Top edge (T) of the search scope", "0 to 9999"},
    {PanelBox::ScopeBottom, &Form::edColorB, false, "Bottom edge (B) of the search scope",
     "0 to 9999"},
    {PanelBox::ScopeLeft, &Form::edColorL, false, "Left edge (L) of the search scope", "0 to 9999"},
    {PanelBox::ScopeRight, &Form::edColorR, false, "Right edge (R) of the search scope",
     "0 to 9999"},
    {PanelBox::Similar, &Form::edSimilar, false, "Color similarity", "60 to 100"},
    {PanelBox::RandMin, &Form::lblRanB, true, "Lower bound (1/10 S) of the random interval",
     "0 to 999"},
    {PanelBox::RandMax, &Form::lblRanE, true, "Upper bound (seconds) of the random interval",
     "0 to 999"},
}};

namespace {

std::string textOf(const TfrmDefine& frame, const PanelBoxInfo& box) {
    return (frame.*box.edit)->text().toStdString();
}

bool converts(const std::string& text, bool wide) {
    int32_t narrow = 0;
    int64_t value = 0;
    return wide ? TryStrToInt64(text, value) : TryStrToInt(text, narrow);
}

} // namespace

// A new reader expects IntHour, then IntMinute and so on; after the twelfth box a further call
// throws logic_error.
int64_t PanelReader::next(PanelBox box) {
    if (at_ >= kPanelBoxes.size() || kPanelBoxes[at_].id != box)
        throw std::logic_error("panel boxes read out of their order");
    // The place moves on before the conversion, so a box whose text throws is not offered again.
    const PanelBoxInfo& info = kPanelBoxes[at_++];
    const std::string text = textOf(frame_, info);
    return info.wide ? StrToInt64(text) : int64_t{StrToInt(text)};
}

namespace {

const PanelBoxInfo& infoOf(PanelBox id) {
    return kPanelBoxes[static_cast<std::size_t>(id)];
}

// "<box> holds <value>; it needs <need>."
PanelProblem refusal(const TfrmDefine& f, PanelBox id, const QString& need) {
    const PanelBoxInfo& b = infoOf(id);
    QLineEdit* const edit = f.*b.edit;
    const QString what = edit->text().isEmpty() ? QStringLiteral("is empty")
                                                : QStringLiteral("holds \"%1\"").arg(edit->text());
    return {edit, QStringLiteral("%1 %2; it needs %3.").arg(QString::fromUtf8(b.name), what, need)};
}

QString wholeNumberOf(PanelBox id) {
    return QStringLiteral("a whole number from ") + QString::fromUtf8(infoOf(id).range);
}

// The values that make a job impossible or plainly unintended; the boxes
// all convert. Only the settings that the job uses are looked at.
PanelProblem checkValues(const TfrmDefine& f) {
    int64_t v[kPanelBoxes.size()] = {};
    PanelReader reader(f);
    for (const PanelBoxInfo& b : kPanelBoxes)
        v[static_cast<std::size_t>(b.id)] = reader.next(b.id);
    auto at = [&](PanelBox id) { return v[static_cast<std::size_t>(id)]; };
    using B = PanelBox;
    if (f.rbStopClick->isChecked() && at(B::StopTimes) < 1)
        return refusal(f, B::StopTimes, wholeNumberOf(B::StopTimes));
    if (f.rbPart->isChecked()) {
        if (at(B::ScopeBottom) <= at(B::ScopeTop))
            return refusal(f, B::ScopeBottom,
                           QStringLiteral("a number greater than the top edge, %1, or the scope "
                                          "holds no pixel")
                               .arg(at(B::ScopeTop)));
        if (at(B::ScopeRight) <= at(B::ScopeLeft))
            return refusal(f, B::ScopeRight,
                           QStringLiteral("a number greater than the left edge, %1, or the scope "
                                          "holds no pixel")
                               .arg(at(B::ScopeLeft)));
    }
    if (at(B::Similar) < 60 || at(B::Similar) > 100)
        return refusal(f, B::Similar, wholeNumberOf(B::Similar));
    if (f.rbFixInt->isChecked()) {
        if (at(B::IntHour) == 0 && at(B::IntMinute) == 0 && at(B::IntSecond) == 0 &&
            at(B::IntTen) == 0)
            return refusal(f, B::IntSecond,
                           QStringLiteral("more than 0 when the hours, minutes and tenths are 0, "
                                          "or the clicks come without a pause"));
        return {};
    }
    for (const B bound : {B::RandMin, B::RandMax})
        if (at(bound) < 0)
            return refusal(f, bound, wholeNumberOf(bound));
    if (at(B::RandMax) == 0 && at(B::RandMin) == 0)
        return refusal(f, B::RandMax,
                       QStringLiteral("more than 0 when the lower bound is 0, or the clicks come "
                                      "without a pause"));
    if (at(B::RandMin) * 100 > at(B::RandMax) * 1000)
        return refusal(
            f, B::RandMin,
            QStringLiteral("at most %1 tenths, the upper bound of %2 %3")
                .arg(at(B::RandMax) * 10)
                .arg(at(B::RandMax))
                .arg(at(B::RandMax) == 1 ? QStringLiteral("second") : QStringLiteral("seconds")));
    return {};
}

} // namespace

PanelProblem CheckPanel(const TfrmDefine& f) {
    for (const PanelBoxInfo& b : kPanelBoxes)
        if (!converts(textOf(f, b), b.wide))
            return refusal(f, b.id, wholeNumberOf(b.id));
    return checkValues(f);
}

PanelProblem RefuseBox(const TfrmDefine& frame, PanelBox box, const QString& need) {
    return refusal(frame, box, need);
}

QString WholeNumber(PanelBox box) {
    return wholeNumberOf(box);
}

} // namespace huetap
