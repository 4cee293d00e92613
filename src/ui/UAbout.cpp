#include "UAbout.h"

#include "Product.h"
#include "ShellOpen.h"
#include "UiFonts.h"
#include "common/Guarded.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace huetap {

TFMAbout::TFMAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint |
                         Qt::WindowStaysOnTopHint) {
    // In the main window's layer (it stays on top), so that bringing the
    // main window forward never covers the dialog; and modal to the main
    // window only, so that the tray icon still toggles the main window.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("About "));
    setFont(SansFont(13));
    setFixedSize(237, 118);

    Label1 = addLabel(QString(), {38, 11, 183, 16}, false);
    QFont title = SansFont(13);
    title.setBold(true);
    Label1->setFont(title);
    Label4 = addLabel(QStringLiteral("Web: "), {22, 65, 35, 16}, true);
    Label5 = addLabel(HomePageUrl(), {64, 67, 227, 13}, false);
    Label6 = addLabel(QStringLiteral("Email: "), {22, 89, 40, 16}, true);
    Label7 = addLabel(MailAddress(), {64, 91, 213, 13}, false);
    for (QLabel* link : {Label5, Label7}) {
        QFont f = SansFont(11);
        f.setUnderline(true);
        link->setFont(f);
        link->setStyleSheet(QStringLiteral("color: blue"));
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
}

QLabel* TFMAbout::addLabel(const QString& text, QRect bounds, bool autoSize) {
    auto* label = new QLabel(text, this);
    label->setGeometry(bounds);
    if (autoSize)
        label->adjustSize();
    return label;
}

void TFMAbout::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    runGuarded([this] { FormShow(); });
}

void TFMAbout::FormShow() {
    Label1->setText(QString::fromUtf8(kProductTitle));
}

void TFMAbout::FormClick() {
    accept();
}

void TFMAbout::Label5Click() {
    OpenHomePage();
}

void TFMAbout::Label7Click() {
    OpenMailTo();
}

// A click on the dialog itself closes it; a click on a label that is not a
// link does nothing.
void TFMAbout::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && childAt(e->position().toPoint()) == nullptr)
        runGuarded([this] { FormClick(); });
}

bool TFMAbout::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        if (watched == Label5)
            runGuarded([this] { Label5Click(); });
        else if (watched == Label7)
            runGuarded([this] { Label7Click(); });
    }
    return QDialog::eventFilter(watched, e);
}

// The dialog has no buttons: Esc and Enter do nothing.
void TFMAbout::keyPressEvent(QKeyEvent* e) {
    // Accepting the key without calling QDialog's handler is what keeps Esc from closing the
    // dialog.
    e->accept();
}

} // namespace huetap
