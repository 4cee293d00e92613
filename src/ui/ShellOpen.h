#pragma once
// The shell openers of the Help menu and the About dialog. Their targets are
// build settings (HUETAP_HOME_URL, HUETAP_MAIL in Product.h), never taken from outside.

#include <QString>

namespace huetap {

QString HomePageUrl();
QString MailAddress();
// A missing browser or mail program is not reported.
void OpenHomePage();
void OpenMailTo();

} // namespace huetap
