// The open scope overlay and what the window-system tests read of it; see
// Overlay.h.
#include "support/Overlay.h"

#include "platform/Desktop.h"
#include "search/BitmapData.h"
#include "ui/TImage.h"
#include "ui/uCopy.h"
#include "ui/uFRMDefine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>

namespace huetap::test {

// A hidden TfmCopy that is still among the top-level widgets is passed over, so a closed overlay
// is not mistaken for an open one.
TfmCopy* OpenOverlay() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* overlay = qobject_cast<TfmCopy*>(w); overlay && overlay->isVisible())
            return overlay;
    return nullptr;
}

// Button1Click returns only after the overlay's own event loop has ended, so the poll must be
// started before it and does its work from inside that loop. The locals the lambda captures by
// reference outlive the timer's use of them.
bool CaptureScope(TfrmDefine& frame, const std::function<void(TfmCopy&)>& act) {
    bool acted = false;
    QElapsedTimer since;
    since.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TfmCopy* overlay = OpenOverlay();
        if (!overlay)
            return;
        // Being visible is not enough, since the window system may not have put the window on the
        // screen yet. `acted` is set before the call because `act` may itself run events, and a
        // nested tick must not call it again.
        if (!acted && overlay->windowHandle()->isExposed()) {
            acted = true;
            act(*overlay);
        } else if (since.elapsed() > 30000) {
            ADD_FAILURE() << "the overlay stayed open";
            overlay->reject();
        }
    });
    poll.start(20);
    frame.Button1Click();
    return acted;
}

QStringList ScopeEdges(const TfrmDefine& frame) {
    return {frame.edColorL->text(), frame.edColorT->text(), frame.edColorR->text(),
            frame.edColorB->text()};
}

QStringList EdgesOf(const ScopeDrag& drag) {
    const QPoint a = drag.press, b = drag.release;
    return {QString::number(std::min(a.x(), b.x())), QString::number(std::min(a.y(), b.y())),
            QString::number(std::max(a.x(), b.x())), QString::number(std::max(a.y(), b.y()))};
}

uint32_t ScreenRgb(int x, int y) {
    return SwapRB(desktop().pixel(x, y)); // from $00BBGGRR
}

// The columns are probed 9 rows below `at` and the rows 9 columns right of it, so neither probe
// runs along the other line. For (701, 402) that is x 698 to 704 at y 411, and y 399 to 405 at x
// 710.
QString CrosshairNear(QPoint at, uint32_t background) {
    const uint32_t inverted = background ^ kInvertMask;
    QString columns, rows;
    for (int d = -3; d <= 3; ++d) {
        if (ScreenRgb(at.x() + d, at.y() + 9) == inverted)
            columns += ' ' + QString::number(at.x() + d);
        if (ScreenRgb(at.x() + 9, at.y() + d) == inverted)
            rows += ' ' + QString::number(at.y() + d);
    }
    return QStringLiteral("columns%1, rows%2").arg(columns, rows);
}

QString CrosshairAt(QPoint at) {
    return QStringLiteral("columns %1, rows %2").arg(at.x()).arg(at.y());
}

} // namespace huetap::test
