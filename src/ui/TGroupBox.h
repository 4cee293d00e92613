#pragma once
// A group box whose caption has its own weight and colour. The caption's
// looks stay with the caption: the controls inside keep the box's font and
// colours, which they would inherit if the box's own font and palette were
// changed instead.

#include <QColor>
#include <QGroupBox>

namespace huetap {

class TGroupBox : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(bool captionBold READ captionBold WRITE setCaptionBold)
    Q_PROPERTY(QColor captionColor READ captionColor WRITE setCaptionColor)

public:
    explicit TGroupBox(QWidget* parent = nullptr) : QGroupBox(parent) {}

    bool captionBold() const { return captionBold_; }
    void setCaptionBold(bool bold);
    // An invalid colour (the default) draws the caption in the text colour.
    QColor captionColor() const { return captionColor_; }
    void setCaptionColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool captionBold_ = false;
    QColor captionColor_;
};

} // namespace huetap
