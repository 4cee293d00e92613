/*
 * Paints a group box in two passes: the style draws the frame without its label, then the caption
 * is drawn over it in its own weight and colour. The setters only store a value and schedule that
 * repaint.
 */
#include "TGroupBox.h"

#include <QFontMetrics>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

namespace huetap {

void TGroupBox::setCaptionBold(bool bold) {
    captionBold_ = bold;
    update();
}

void TGroupBox::setCaptionColor(const QColor& color) {
    captionColor_ = color;
    update();
}

void TGroupBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect label =
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    // Left in, the label would be drawn by the style as well, beneath the caption painted below.
    option.subControls &= ~QStyle::SC_GroupBoxLabel;
    painter.drawComplexControl(QStyle::CC_GroupBox, option);

    QFont captionFont = font();
    captionFont.setBold(captionBold_);
    painter.setFont(captionFont);
    const QSize text = QFontMetrics(captionFont).size(Qt::TextShowMnemonic, title());
    // The style measured the label in the box's own font; bold text may be wider and would be cut
    // off.
    const QRect area(label.topLeft(), label.size().expandedTo(text));
    QPalette colours = palette();
    if (captionColor_.isValid() && isEnabled())
        colours.setColor(QPalette::WindowText, captionColor_);
    painter.drawItemText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, colours,
                         isEnabled(), title(), QPalette::WindowText);
}

} // namespace huetap
