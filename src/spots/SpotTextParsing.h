#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace tallyburn {

class LocaleInfo;
struct SpotRequest;

// The spot time of a request: Date in the spot date pattern or as "dd-MMM-yyyy" with English
// month names, plus the hours (characters 1-2) and minutes (3-4) of Time added as counts, so
// "0075" is 01:15. Invalid (the "0" that no later test accepts) when Date is no date or Time
// does not begin with four digits.
QDateTime spotDateTime(const QString& date, const QString& time, const LocaleInfo& locale);
// The same with the date already read (parseDateText); invalid for an invalid date.
QDateTime spotDateTime(const QDate& date, const QString& time);

// A time as the sibling notifications carry it: the spot date, then hh:mm:ss.
QString generalDateTimeText(const QDateTime& utc, const LocaleInfo& locale);

// Why a spot from a network source (a cluster node, the IRC channel) is no spot at all, or
// nothing when it may be recorded. The frequency must be a number of at most 12 characters in
// the user's notation and at least 1 kHz (no radio spot lies below; "0", ".5" and what a
// formatter made of 0.000001 are not frequencies); the callsign must hold a letter or a
// digit. The reason names no value, so that a flood of such spots folds into one log line.
std::optional<QString> networkSpotFault(const SpotRequest& request, const LocaleInfo& locale);

} // namespace tallyburn
