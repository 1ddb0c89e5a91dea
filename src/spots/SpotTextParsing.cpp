/*
 * Turns the texts of a spot request into UTC times and judges whether a network spot can be
 * recorded. One spotDateTime overload reads the date and hands it to the other, which does the
 * time arithmetic; failures come back as an invalid QDateTime, not as an error.
 */
#include "spots/SpotTextParsing.h"

#include "common/DateText.h"
#include "common/LocaleInfo.h"
#include "spots/SpotRequest.h"

#include <algorithm>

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
    return spotDateTime(parseDateText(date, locale), time);
}

QDateTime spotDateTime(const QDate& date, const QString& time)
{
    if (time.size() < 4 || !date.isValid())
        return {};
    // Only ASCII digits pass, because the subtraction of '0' below would give nonsense for digits
    // of other scripts.
    for (int i = 0; i < 4; ++i)
        if (!isAsciiDigit(time[i]))
            return {};
    const int hours = (time[0].unicode() - u'0') * 10 + (time[1].unicode() - u'0');
    const int minutes = (time[2].unicode() - u'0') * 10 + (time[3].unicode() - u'0');
    // Seconds are added to midnight UTC so that counts beyond a clock's range roll over: "2460"
    // gives 01:00 the next day.
    return QDateTime(date, QTime(0, 0), Qt::UTC).addSecs(hours * 3600 + minutes * 60);
}

QString generalDateTimeText(const QDateTime& utc, const LocaleInfo& locale)
{
    return locale.formatSpotDate(utc.date()) + QLatin1Char(' ')
           + utc.time().toString(QStringLiteral("HH:mm:ss"));
}

std::optional<QString> networkSpotFault(const SpotRequest& request, const LocaleInfo& locale)
{
    // Longer texts are what the recorder would store as 0 kHz with band "?".
    constexpr qsizetype kMaxFrequencyText = 12;
    const std::optional<double> kHz = request.frequency.size() <= kMaxFrequencyText
                                          ? locale.parseUserNumber(request.frequency)
                                          : std::nullopt;
    if (!kHz || *kHz < 1.0)
        return QStringLiteral("its frequency is not a positive number of at most 12 characters");
    // An empty callsign has no such character either, so it is refused too.
    const bool named = std::any_of(request.callsign.cbegin(), request.callsign.cend(),
                                   [](QChar c) { return c.isLetter() || c.isDigit(); });
    if (!named)
        return QStringLiteral("its callsign holds no letter and no digit");
    return std::nullopt;
}

} // namespace tallyburn
