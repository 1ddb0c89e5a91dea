#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace tallyburn {

// The spot time of a request: Date read with the spot date pattern (a Qt date pattern such
// as "M/d/yyyy") or as "dd-MMM-yyyy" with English month names, plus the hours (characters
// 1-2) and minutes (3-4) of Time added as counts, so "0075" is 01:15. Invalid (the "0"
// that no later test accepts) when Date is no date or Time does not begin with four digits.
QDateTime spotDateTime(const QString& date, const QString& time, const QString& spotDatePattern);

// The spot date pattern for a locale: its short date pattern with a four-digit year.
QString spotDatePatternFor(const QLocale& locale);

// A frequency text in the user's number notation; thousands separators are ignored.
std::optional<double> parseFrequencyText(const QString& text, const QLocale& locale);

// A time as the sibling notifications carry it: the locale's short date, then hh:mm:ss.
QString generalDateTimeText(const QDateTime& utc, const QLocale& locale);

} // namespace tallyburn
