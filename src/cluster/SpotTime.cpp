/*
 * Recognises the time field of a spot and finds the UTC date its hour belongs to.
 */
#include "cluster/SpotTime.h"

namespace tallyburn {

namespace {
bool isDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}
} // namespace

bool IsSpotTime(QStringView text)
{
    return text.size() == 5 && isDigit(text[0]) && isDigit(text[1]) && isDigit(text[2]) && isDigit(text[3]) &&
           (text[4] == u'Z' || text[4] == u'z');
}

QDate SpotDateFromHour(QStringView spotTime, const QDateTime& now)
{
    const QDateTime utc = now.toUTC();
    const QStringView spotHour = spotTime.left(2);
    const QString nowHour = utc.toString(QStringLiteral("HH"));
    int offsetHours = 0;
    // Only the hours beside midnight move the date: 2359Z seen at 00:01 UTC is yesterday's, 0000Z
    // seen at 23:59 is tomorrow's. Every other hour gets today's date.
    if (spotHour == nowHour)
        offsetHours = 0;
    else if (nowHour == u"00" && spotHour == u"23")
        offsetHours = -1;
    else if (nowHour == u"23" && spotHour == u"00")
        offsetHours = 1;
    return utc.addSecs(offsetHours * 3600).date();
}

} // namespace tallyburn
