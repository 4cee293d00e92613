#pragma once
// Text pasted into a number box: by the paste keys, the context menu's Paste,
// the middle button (the selection) or a drop. Blanks around a number carry
// no meaning and go (copying a number out of a text often takes them along);
// any other character that is not a digit 0 to 9, or more digits than fit
// the box's length limit, refuses the whole paste and a word next to the box
// says why. Keeping only some of it would give a setting that nobody chose:
// "1a2" is not 12, and "123" in a two-digit box is not 12.

#include <QObject>
#include <QPointer>
#include <QString>

class QEvent;
class QLabel;
class QLineEdit;
class QTimer;
class QWidget;

namespace huetap {

struct PasteCheck {
    QString digits;  // what goes in: empty when refused or nothing was pasted
    QString refusal; // why nothing goes in; empty when the digits go in
};

// The paste of `pasted` into a box that has room for `room` more characters
// and takes at most `limit` typed.
PasteCheck CheckPaste(const QString& pasted, int room, int limit);

// Takes the pastes of the number boxes whose events it is given, and shows
// the refusals in a label on `panel`.
class TNumberPaste : public QObject {
public:
    explicit TNumberPaste(QWidget* panel);

    // Whether the event was a paste into `box` (or its context menu), now
    // handled; any other event goes on to the box.
    bool Handle(QLineEdit* box, QEvent* event);
    // The word on the last refused paste; shown until the box is left,
    // typed in or a few seconds have passed.
    QLabel* Notice() const { return notice_; }

private:
    void Paste(QLineEdit* box, const QString& text, bool replacesSelection);
    void ShowContextMenu(QLineEdit* box, QPoint at);
    void PasteIntoMenuBox();
    void Refuse(QLineEdit* box, const QString& why);
    void HideNotice();

    QWidget* const panel_;
    QLabel* const notice_;
    QTimer* const noticeTimer_;
    QPointer<QLineEdit> menuBox_; // whose context menu is open
};

} // namespace huetap
