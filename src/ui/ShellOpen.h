#pragma once
// The shell openers of the Help menu and the About dialog. Their targets are
// build settings (HUETAP_HOME_URL, HUETAP_MAIL), never taken from outside.

#include <QString>

namespace huetap {

QString HomePageUrl();
QString MailAddress();
bool OpenHomePage(); // always true: a missing browser is not reported
bool OpenMailTo();   // always true

} // namespace huetap
