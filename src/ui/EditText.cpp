#include "EditText.h"

#include "common/Guarded.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace huetap {

namespace {

const char* const kHeldLimit = "huetapTypedLimit";

// Lives on an edit box while its limit is raised; puts the limit back once
// the text fits it again.
class THeldLimit final : public QObject {
public:
    THeldLimit(QLineEdit* edit, int limit) : QObject(edit), Limit(limit), edit_(edit) {
        setObjectName(QLatin1String(kHeldLimit));
        connect(edit, &QLineEdit::textChanged, this, guarded(this, &THeldLimit::textChanged));
    }
    const int Limit;

private:
    void textChanged(const QString& text) {
        if (text.size() > Limit)
            return;
        edit_->setMaxLength(Limit);
        disconnect(edit_, nullptr, this, nullptr);
        setObjectName({});
        deleteLater();
    }

    QLineEdit* const edit_;
};

THeldLimit* heldLimit(const QLineEdit* edit) {
    return static_cast<THeldLimit*>(
        edit->findChild<QObject*>(QLatin1String(kHeldLimit), Qt::FindDirectChildrenOnly));
}

} // namespace

void SetEditText(QLineEdit* edit, const QString& text) {
    THeldLimit* held = heldLimit(edit);
    const int limit = held ? held->Limit : edit->maxLength();
    if (text.size() > limit) {
        // Lowering the limit cuts the current text too: widen first, write,
        // then narrow to the new text.
        edit->setMaxLength(std::max<int>(edit->maxLength(), text.size()));
        edit->setText(text);
        edit->setMaxLength(text.size());
        if (!held)
            new THeldLimit(edit, limit);
        return;
    }
    edit->setText(text); // a held limit goes back here, as the text fits it
}

int TypedLimit(const QLineEdit* edit) {
    const THeldLimit* held = heldLimit(edit);
    return held ? held->Limit : edit->maxLength();
}

void FitDigits(QLineEdit* edit, int digits) {
    const QFontMetrics metrics(edit->font());
    int widest = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(d)));
    // QLineEdit keeps 2 pixels each side of its text inside the frame, and
    // the cursor after the last digit takes one more.
    const QMargins margins = edit->textMargins();
    const int text = widest * digits + 2 * 2 + 1 + margins.left() + margins.right();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QSize needed = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option,
                                                         QSize(text, metrics.height()), edit);
    if (needed.width() > edit->minimumWidth())
        edit->setMinimumWidth(needed.width());
    if (needed.width() > edit->maximumWidth())
        edit->setMaximumWidth(needed.width());
}

} // namespace huetap
