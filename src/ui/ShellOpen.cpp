#include "ShellOpen.h"

#include "Product.h"

#include <QDesktopServices>
#include <QUrl>

namespace huetap {

QString HomePageUrl() {
    return QString::fromUtf8(kHomeUrl);
}
QString MailAddress() {
    return QString::fromUtf8(kMail);
}

void OpenHomePage() {
    QDesktopServices::openUrl(QUrl(HomePageUrl()));
}

void OpenMailTo() {
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + MailAddress()));
}

} // namespace huetap
