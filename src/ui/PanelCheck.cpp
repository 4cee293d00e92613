#include "PanelCheck.h"

#include "search/IntText.h"
#include "uFRMDefine.h"

namespace huetap {

PanelProblem CheckPanel(const TfrmDefine& f) {
    struct Box {
        QLineEdit* edit;
        const char* name;
        bool wide; // read with the 64-bit conversion
    };
    // The order in which the job is filled from the panel.
    const Box boxes[] = {
        {f.edIntHour, "Hours of the fixed interval", true},
        {f.edIntMinute, "Minutes of the fixed interval", true},
        {f.edIntSecond, "Seconds of the fixed interval", true},
        {f.edIntTen, "Tenths of a second of the fixed interval", true},
        {f.edStopTimes, "Number of clicks to stop after", false},
        {f.edColorT, "Top edge (T) of the search scope", false},
        {f.edColorB, "Bottom edge (B) of the search scope", false},
        {f.edColorL, "Left edge (L) of the search scope", false},
        {f.edColorR, "Right edge (R) of the search scope", false},
        {f.edSimilar, "Color similarity", false},
        {f.lblRanB, "Lower bound (1/10 S) of the random interval", true},
        {f.lblRanE, "Upper bound (seconds) of the random interval", true},
    };
    for (const Box& b : boxes) {
        const std::string text = b.edit->text().toStdString();
        int32_t narrow = 0;
        int64_t wide = 0;
        if (b.wide ? TryStrToInt64(text, wide) : TryStrToInt(text, narrow))
            continue;
        const QString what = text.empty() ? QStringLiteral("is empty")
                                          : QStringLiteral("holds \"%1\"").arg(b.edit->text());
        const QString range = b.wide ? QStringLiteral("a whole number")
                                     : QStringLiteral("a whole number from -2147483648 to "
                                                      "2147483647");
        return {b.edit,
                QStringLiteral("%1 %2; it needs %3.").arg(QString::fromUtf8(b.name), what, range)};
    }
    return {};
}

} // namespace huetap
