#pragma once

#include <QDate>
#include <QDateTime>
#include <QStringView>

namespace tallyburn {

// A spot time as nodes write it: exactly four digits and a "Z" or "z" ("1234Z").
bool isSpotTime(QStringView text);

// The UTC date of a spot that carries only its hour and minute. now is the current UTC
// date and time. A spot from the hour 23 seen in the hour 00 was made yesterday; a spot of
// the hour 00 seen in the hour 23 comes from a node whose clock is already past midnight,
// so it is dated tomorrow. Every other hour, even a far one, is taken as today.
QDate spotDateFromHour(QStringView spotTime, const QDateTime& now);

} // namespace tallyburn
