/*
 * Draws a push button in two steps, the style's bevel first and the wrapped caption on top, and
 * asks for a size that leaves room for the wrapping.
 */
#include "TWrapButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace huetap {

QSize TWrapButton::sizeHint() const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& word : text().split(u' ', Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    // With a widest word of 50 and a line height of 15, this gives 62 by 51 before the minimum
    // size applies.
    return QSize(widest + 12, 3 * metrics.height() + 6).expandedTo(minimumSize());
}

void TWrapButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Kept aside because the style would otherwise draw it on one line.
    const QString caption = option.text;
    option.text.clear(); // the style draws bevel and focus; the caption follows
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.drawItemText(area, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic,
                         option.palette, isEnabled(), caption, QPalette::ButtonText);
}

} // namespace huetap
