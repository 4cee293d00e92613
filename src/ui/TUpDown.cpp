#include "TUpDown.h"

#include "common/Guarded.h"
#include "search/IntText.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace huetap {

namespace {
QToolButton* arrowButton(Qt::ArrowType arrow, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setArrowType(arrow);
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus); // a click steps; the focus stays where it was
    // The two halves share whatever height the edit box has.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return b;
}
} // namespace

TUpDown::TUpDown(QWidget* parent)
    : QWidget(parent), up_(arrowButton(Qt::UpArrow, this)),
      down_(arrowButton(Qt::DownArrow, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(up_);
    column->addWidget(down_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(up_, &QToolButton::clicked, this, guarded(this, &TUpDown::stepUp));
    connect(down_, &QToolButton::clicked, this, guarded(this, &TUpDown::stepDown));
}

void TUpDown::setMinimum(int value) {
    min_ = value;
    max_ = std::max(max_, min_);
    position_ = std::clamp(position_, min_, max_);
}

void TUpDown::setMaximum(int value) {
    max_ = value;
    min_ = std::min(min_, max_);
    position_ = std::clamp(position_, min_, max_);
}

void TUpDown::setPosition(int value) {
    position_ = std::clamp(value, min_, max_);
    if (associate_)
        associate_->setText(QString::number(position_));
}

void TUpDown::setAssociate(QLineEdit* edit) {
    if (associate_)
        associate_->removeEventFilter(this);
    associate_ = edit;
    if (associate_)
        associate_->installEventFilter(this);
    updateGeometry();
}

// A step starts from the number in the edit when that is a number within
// minimum..maximum; for any other text (empty, letters, a value typed beyond
// the range) it starts from the spinner's own position, which it keeps apart
// from the edit. The result never wraps around and always lands in the edit.
void TUpDown::step(int delta) {
    int base = position_;
    int32_t typed = 0;
    if (associate_ && TryStrToInt(associate_->text().toStdString(), typed) && typed >= min_ &&
        typed <= max_)
        base = typed;
    const int64_t next = static_cast<int64_t>(base) + delta;
    setPosition(static_cast<int>(std::clamp<int64_t>(next, min_, max_)));
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == associate_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? increment_ : -increment_);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QSize TUpDown::sizeHint() const {
    const int height = associate_ ? associate_->sizeHint().height() : 21;
    return {16, height};
}

} // namespace huetap
