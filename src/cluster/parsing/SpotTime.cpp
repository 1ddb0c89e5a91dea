/*
 * Checks the form of a spot time and derives the spot's date from its hour alone. The two
 * functions are independent: the date function does not check the form itself.
 */
#include "cluster/parsing/SpotTime.h"

namespace tallyburn {

namespace {
bool isDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}
} // namespace

bool isSpotTime(QStringView text)
{
    return text.size() == 5 && isDigit(text[0]) && isDigit(text[1]) && isDigit(text[2]) && isDigit(text[3]) &&
           (text[4] == u'Z' || text[4] == u'z');
}

QDate spotDateFromHour(QStringView spotTime, const QDateTime& now)
{
    const QDateTime utc = now.toUTC();
    // The hours compare as two-character texts, so "7Z" or "RTTY" simply match no hour.
    const int hour = utc.time().hour();
    const auto spotHourIs = [spotTime](int h) {
        return spotTime.size() >= 2 && spotTime[0] == QChar(u'0' + h / 10) &&
               spotTime[1] == QChar(u'0' + h % 10);
    };
    int offsetHours = 0;
    // At 23:58 UTC on 31 December, "0001Z" gets an offset of 1 and gives 1 January; "0101Z"
    // matches no case and stays on 31 December.
    if (spotHourIs(hour))
        offsetHours = 0;
    else if (hour == 0 && spotHourIs(23))
        offsetHours = -1;
    else if (hour == 23 && spotHourIs(0))
        offsetHours = 1;
    return utc.addSecs(offsetHours * 3600).date();
}

} // namespace tallyburn
