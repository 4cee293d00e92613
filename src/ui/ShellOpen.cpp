/*
 * Turns the two build settings into texts and opens them through Qt's desktop services, the mail
 * address behind a mailto scheme.
 */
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

void OpenHomePage() {
    QDesktopServices::openUrl(QUrl(HomePageUrl()));
}

void OpenMailTo() {
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + MailAddress()));
}

} // namespace huetap
