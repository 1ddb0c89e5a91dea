#include "spots/SpotTextParsing.h"

#include "common/DateText.h"
#include "common/LocaleInfo.h"

namespace tallyburn {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QDateTime spotDateTime(const QString& date, const QString& time, const LocaleInfo& locale)
{
    if (time.size() < 4)
        return {};
    for (int i = 0; i < 4; ++i)
        if (!isAsciiDigit(time[i]))
            return {};
    const QDate d = parseDateText(date, locale);
    if (!d.isValid())
        return {};
    const int hours = time.left(2).toInt();
    const int minutes = time.mid(2, 2).toInt();
    return QDateTime(d, QTime(0, 0), Qt::UTC).addSecs(hours * 3600 + minutes * 60);
}

QString generalDateTimeText(const QDateTime& utc, const LocaleInfo& locale)
{
    return locale.formatSpotDate(utc.date()) + QLatin1Char(' ')
           + utc.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace tallyburn
