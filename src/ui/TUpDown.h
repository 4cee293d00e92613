#pragma once
// An up/down spinner that serves an edit box beside it. Unlike QSpinBox it
// leaves the edit alone while the user types: any text stays as typed, and
// only a step writes a number (plain decimal, no separators) into the edit.

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace huetap {

class TUpDown : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int increment READ increment WRITE setIncrement)
    Q_PROPERTY(int position READ position WRITE setPosition)

public:
    explicit TUpDown(QWidget* parent = nullptr);

    int minimum() const { return min_; }
    int maximum() const { return max_; }
    int increment() const { return increment_; }
    int position() const { return position_; }
    void setMinimum(int value);
    void setMaximum(int value);
    void setIncrement(int value) { increment_ = value; }
    // Clamps to minimum..maximum and writes the number into the associate.
    void setPosition(int value);

    // The edit box served; the spinner also takes its Up and Down keys.
    void setAssociate(QLineEdit* edit);
    QLineEdit* associate() const { return associate_; }

    void stepUp() { step(increment_); }
    void stepDown() { step(-increment_); }

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(int delta);

    QLineEdit* associate_ = nullptr;
    QToolButton* up_;
    QToolButton* down_;
    int min_ = 0;
    int max_ = 100;
    int increment_ = 1;
    int position_ = 0;
};

} // namespace huetap
