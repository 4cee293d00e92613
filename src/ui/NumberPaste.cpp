/*
 * Sorts out the events of a number box that would paste into it and puts their text through one
 * check before anything is inserted. Handle takes the text from the clipboard, the selection or a
 * drop and hands it to Paste, which works out the room left and asks CheckPaste. The answer is
 * either inserted whole or shown by Refuse in the one notice label that all boxes share. The
 * context menu gets there later, through the box remembered when the menu opened.
 */
#include "NumberPaste.h"

#include "EditText.h"
#include "common/Guarded.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

namespace huetap {

namespace {

// True for an empty text as well, so the caller tests for that first. Digits of other scripts,
// which QChar::isDigit would accept, fail here.
bool allDigits(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString digitCount(int n) {
    return n == 1 ? QStringLiteral("1 digit") : QStringLiteral("%1 digits").arg(n);
}

constexpr int kNoticeMs = 6000;

} // namespace

// An empty paste gives neither digits nor a refusal, so nothing happens, while one of blanks only
// is refused. With limit 2 and room 1, " 5 " gives "5" and "55" is refused; the message names the
// limit, not the room.
PasteCheck CheckPaste(const QString& pasted, int room, int limit) {
    const QString digits = pasted.trimmed();
    if (pasted.isEmpty())
        return {};
    if (digits.isEmpty() || !allDigits(digits))
        return {{}, QStringLiteral("Not pasted: only the digits 0 to 9 go in this box.")};
    if (digits.size() > room)
        return {{},
                QStringLiteral("Not pasted: this box takes at most %1.").arg(digitCount(limit))};
    return {digits, {}};
}

TNumberPaste::TNumberPaste(QWidget* panel)
    : QObject(panel), panel_(panel), notice_(new QLabel(panel)), noticeTimer_(new QTimer(this)) {
    notice_->setObjectName(QStringLiteral("lblPasteRefused"));
    notice_->setStyleSheet(QStringLiteral("background: #FFFFE1; color: black; padding: 2px; "
                                          "border: 1px solid black;"));
    notice_->hide();
    noticeTimer_->setSingleShot(true);
    noticeTimer_->setInterval(kNoticeMs);
    connect(noticeTimer_, &QTimer::timeout, this, guarded(this, &TNumberPaste::HideNotice));
}

bool TNumberPaste::Handle(QLineEdit* box, QEvent* event) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    switch (event->type()) {
    case QEvent::KeyPress:
        // Goes before the paste, which may put up a new notice.
        HideNotice();
        if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
            return false;
        Paste(box, clipboard->text(QClipboard::Clipboard), true);
        return true;
    case QEvent::FocusOut:
        HideNotice();
        return false;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::MiddleButton || !clipboard->supportsSelection() ||
            !box->rect().contains(mouse->position().toPoint()))
            return false;
        Paste(box, clipboard->text(QClipboard::Selection), false);
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->source() == box || !drop->mimeData()->hasText())
            return false;
        drop->acceptProposedAction();
        // Paste inserts at the cursor, so the cursor has to be at the drop point first.
        box->setCursorPosition(box->cursorPositionAt(drop->position().toPoint()));
        Paste(box, drop->mimeData()->text(), false);
        // The box ends the drag's cursor as if the drag had left it.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(box, &leave);
        return true;
    }
    case QEvent::ContextMenu:
        ShowContextMenu(box, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    default:
        return false;
    }
}

// Where the paste does not replace the selection (the middle button, a
// drop), it goes in at the cursor.
void TNumberPaste::Paste(QLineEdit* box, const QString& text, bool replacesSelection) {
    // With nothing selected, all of the box's text counts as kept below.
    if (!replacesSelection)
        box->deselect();
    const int limit = TypedLimit(box);
    // The selection is about to be replaced, so its length counts as room: "12" with "2" selected
    // and limit 2 keeps 1 and leaves room for 1. Where the program's own text is longer than the
    // limit, the room can be negative, and digits are then refused.
    const int kept = static_cast<int>(box->text().size() - box->selectedText().size());
    const PasteCheck check = CheckPaste(text, limit - kept, limit);
    if (!check.refusal.isEmpty())
        Refuse(box, check.refusal);
    else if (!check.digits.isEmpty())
        box->insert(check.digits);
}

// The box's own menu, its Paste going through the check.
void TNumberPaste::ShowContextMenu(QLineEdit* box, QPoint at) {
    QMenu* menu = box->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Its Paste is the action that calls the box's paste (connected by name
    // in some Qt versions, by member in others).
    for (QAction* action : menu->actions())
        if (disconnect(action, &QAction::triggered, box, &QLineEdit::paste) ||
            disconnect(action, SIGNAL(triggered()), box, SLOT(paste())))
            connect(action, &QAction::triggered, this,
                    guarded(this, &TNumberPaste::PasteIntoMenuBox));
    // popup returns at once, so the box is kept for when Paste is chosen; the QPointer turns null
    // if the box is destroyed before that.
    menuBox_ = box;
    menu->popup(at);
}

void TNumberPaste::PasteIntoMenuBox() {
    if (menuBox_)
        Paste(menuBox_, QGuiApplication::clipboard()->text(QClipboard::Clipboard), true);
}

// Under the box, or above it where the panel ends, kept inside the panel.
void TNumberPaste::Refuse(QLineEdit* box, const QString& why) {
    notice_->setText(why);
    // The placing below uses the label's size, which has to fit the new text first.
    notice_->adjustSize();
    const QPoint below = box->mapTo(panel_, QPoint(0, box->height()));
    // The inner max keeps the upper bound from falling below 0 when the notice is wider than the
    // panel, as std::clamp needs its bounds in order.
    const int x = std::clamp(below.x(), 0, std::max(0, panel_->width() - notice_->width()));
    int y = below.y();
    if (y + notice_->height() > panel_->height())
        y = box->mapTo(panel_, QPoint(0, 0)).y() - notice_->height();
    notice_->move(x, std::max(0, y));
    notice_->raise();
    notice_->show();
    // Starting a running timer begins its interval again, so a second refusal is shown for the
    // full time.
    noticeTimer_->start();
}

void TNumberPaste::HideNotice() {
    noticeTimer_->stop();
    notice_->hide();
}

} // namespace huetap
