/*
 * Checks and reads the settings panel's numeric boxes from one table, which gives each box its
 * conversion width and the name shown to the user. CheckPanel tries the rows in order and stops at
 * the first text refused, while PanelReader hands out the numbers one by one in the same order.
 * Neither keeps a copy of the texts: each call looks at what the box holds at that moment.
 */
#include "PanelCheck.h"

#include "search/IntText.h"
#include "uFRMDefine.h"

#include <stdexcept>

namespace huetap {

using Form = ::Ui::TfrmDefine;

// PanelReader matches its place here against the box asked for, so moving a row means moving the
// matching read too: the scope goes top, bottom, left, right.
const std::array<PanelBoxInfo, 12> kPanelBoxes = {{
    {PanelBox::IntHour, &Form::edIntHour, true, "Hours of the fixed interval"},
    {PanelBox::IntMinute, &Form::edIntMinute, true, "Minutes of the fixed interval"},
    {PanelBox::IntSecond, &Form::edIntSecond, true, "Seconds of the fixed interval"},
    {PanelBox::IntTen, &Form::edIntTen, true, "Tenths of a second of the fixed interval"},
    {PanelBox::StopTimes, &Form::edStopTimes, false, "Number of clicks to stop after"},
    {PanelBox::ScopeTop, &Form::edColorT, false, "Top edge (T) of the search scope"},
    {PanelBox::ScopeBottom, &Form::edColorB, false, "Bottom edge (B) of the search scope"},
    {PanelBox::ScopeLeft, &Form::edColorL, false, "Left edge (L) of the search scope"},
    {PanelBox::ScopeRight, &Form::edColorR, false, "Right edge (R) of the search scope"},
    {PanelBox::Similar, &Form::edSimilar, false, "Color similarity"},
    {PanelBox::RandMin, &Form::lblRanB, true, "Lower bound (1/10 S) of the random interval"},
    {PanelBox::RandMax, &Form::lblRanE, true, "Upper bound (seconds) of the random interval"},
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

PanelProblem CheckPanel(const TfrmDefine& f) {
    for (const PanelBoxInfo& b : kPanelBoxes) {
        const std::string text = textOf(f, b);
        if (converts(text, b.wide))
            continue;
        QLineEdit* const edit = f.*b.edit;
        const QString what = text.empty() ? QStringLiteral("is empty")
                                          : QStringLiteral("holds \"%1\"").arg(edit->text());
        const QString range = b.wide ? QStringLiteral("a whole number")
                                     : QStringLiteral("a whole number from -2147483648 to "
                                                      "2147483647");
        // Filling all three places in one arg call leaves a typed %3 in the box's text as it is;
        // chained calls would replace it.
        return {edit,
                QStringLiteral("%1 %2; it needs %3.").arg(QString::fromUtf8(b.name), what, range)};
    }
    return {};
}

} // namespace huetap
