#include "ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

namespace huetap {

QString HomePageUrl() {
    return QStringLiteral(HUETAP_HOME_URL);
}
QString MailAddress() {
    return QStringLiteral(HUETAP_MAIL);
}

bool OpenHomePage() {
    QDesktopServices::openUrl(QUrl(HomePageUrl()));
    return true;
}

bool OpenMailTo() {
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + MailAddress()));
    return true;
}

} // namespace huetap
