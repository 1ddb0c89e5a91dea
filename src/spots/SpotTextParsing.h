#pragma once

#include <QDateTime>
#include <QString>

namespace tallyburn {

class LocaleInfo;

// The spot time of a request: Date in the spot date pattern or as "dd-MMM-yyyy" with English
// month names, plus the hours (characters 1-2) and minutes (3-4) of Time added as counts, so
// "0075" is 01:15. Invalid (the "0" that no later test accepts) when Date is no date or Time
// does not begin with four digits.
QDateTime spotDateTime(const QString& date, const QString& time, const LocaleInfo& locale);

// A time as the sibling notifications carry it: the spot date, then hh:mm:ss.
QString generalDateTimeText(const QDateTime& utc, const LocaleInfo& locale);

} // namespace tallyburn
