/*
 * Turns date, time and frequency texts into values and writes times back as text. Unreadable input
 * comes out as an invalid QDateTime or as nullopt. The pattern made by spotDatePatternFor fits
 * both directions: spotDateTime can read with it and generalDateTimeText writes with it.
 */
#include "spotdb/SpotTextParsing.h"

#include <QTimeZone>

#include <cmath>

namespace tallyburn {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QDate parseSpotDate(const QString& date, const QString& pattern)
{
    const QString text = date.trimmed();
    if (!pattern.isEmpty()) {
        const QDate d = QDate::fromString(text, pattern);
        if (d.isValid())
            return d;
    }
    // The fixed English locale lets "05-Mar-2024" be read whatever language the user has set.
    return QLocale(QLocale::English, QLocale::UnitedStates).toDate(text, QStringLiteral("dd-MMM-yyyy"));
}

} // namespace

QDateTime spotDateTime(const QString& date, const QString& time, const QString& spotDatePattern)
{
    // Only the first four characters matter, so "1234Z" reads as 12:34.
    if (time.size() < 4)
        return {};
    for (int i = 0; i < 4; ++i)
        if (!isAsciiDigit(time[i]))
            return {};
    const QDate d = parseSpotDate(date, spotDatePattern);
    if (!d.isValid())
        return {};
    const int hours = time.left(2).toInt();
    const int minutes = time.mid(2, 2).toInt();
    // Adding seconds to midnight accepts counts a QTime would reject: "2400" becomes midnight of
    // the next day.
    return QDateTime(d, QTime(0, 0), QTimeZone::utc()).addSecs(hours * 3600 + minutes * 60);
}

QString spotDatePatternFor(const QLocale& locale)
{
    // "M/d/yy" becomes "M/d/yyyy"; without the test below, a "yyyy" would be doubled to eight
    // letters.
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    // Short patterns often carry a two-digit year, which would read 2004 as 1904.
    if (!pattern.contains(QLatin1String("yyyy")))
        pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return pattern;
}

std::optional<double> parseFrequencyText(const QString& text, const QLocale& locale)
{
    QString plain = text.trimmed();
    const QString group = locale.groupSeparator();
    if (!group.isEmpty())
        plain.remove(group);
    if (plain.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = locale.toDouble(plain, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString generalDateTimeText(const QDateTime& utc, const QLocale& locale)
{
    return locale.toString(utc.date(), spotDatePatternFor(locale)) + QLatin1Char(' ')
        + utc.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace tallyburn
