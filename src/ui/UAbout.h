#pragma once
#include <QDialog>

class QLabel;

namespace huetap {

// The About dialog: the program's name, and the maker's web page and mail
// address as links. A click on the dialog outside the links closes it.
class TFMAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFMAbout(QWidget* owner);

    QLabel* Label1;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;

protected:
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void FormShow();
    void FormClick();
    void Label5Click();
    void Label7Click();
    QLabel* addLabel(const QString& text, QRect bounds, bool autoSize);
};

} // namespace huetap
