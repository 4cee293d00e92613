/*
 * Turns typed text into milliseconds since midnight by trying a list of formats in turn, the
 * system locale's first; the first that fits wins, so 14:30 gives 52200000.
 */
#include "TimeOfDay.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

#include <stdexcept>

namespace huetap {

namespace {

QStringList TimeFormats(const QLocale& locale) {
    QStringList formats;
    for (const auto kind : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QString format = locale.timeFormat(kind);
        // A time zone cannot be typed into a time of day; seconds may be left out.
        QString plain = format;
        // For example, "h:mm:ss AP t" becomes "h:mm:ss AP".
        plain.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
        QString noSeconds = plain;
        // The separator goes along with the seconds: "h:mm:ss AP" becomes "h:mm AP".
        noSeconds.remove(QRegularExpression(QStringLiteral("[.:]s+")));
        formats << format << plain << noSeconds;
    }
    formats << QStringLiteral("H:mm:ss") << QStringLiteral("H:mm");
    // A format with neither zone nor seconds has been added three times over.
    formats.removeDuplicates();
    return formats;
}

} // namespace

int ParseTimeOfDay(const std::string& text) {
    const QString input = QString::fromStdString(text);
    const QLocale locale = QLocale::system();
    for (const QString& format : TimeFormats(locale)) {
        const QTime time = locale.toTime(input, format);
        if (time.isValid())
            return time.msecsSinceStartOfDay();
    }
    throw std::invalid_argument("'" + text + "' is not a valid time");
}

} // namespace huetap
