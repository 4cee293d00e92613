#pragma once
// A push button whose caption wraps onto several lines when it does not fit
// its width (QPushButton keeps one line).

#include <QPushButton>

namespace huetap {

class TWrapButton : public QPushButton {
    Q_OBJECT

public:
    explicit TWrapButton(QWidget* parent = nullptr) : QPushButton(parent) {}

    // Wide enough for the longest word, tall enough for three lines, and
    // never below the minimum size given.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace huetap
