#pragma once

#include "spots/SpotRecord.h"

#include <QString>
#include <QVariant>

namespace tallyburn::spotorder {

// The in-memory filter and the incremental display model must agree with SQLite to the
// last row, so these helpers reproduce SQLite's rules rather than Qt's.

// A field value that SQLite would store as NULL: no value, a null string, an invalid
// time, or a NaN frequency (SQLite turns NaN into NULL).
bool isNull(const QVariant& value);

// SQLite's NOCASE collation: UTF-8 bytes compared with only ASCII letters folded to lower
// case. Negative, zero or positive like strcmp.
int compareNoCase(const QString& a, const QString& b);

// Compares two stored values of one field the way SQLite's ORDER BY on that column does:
// NULL first, text fields with NOCASE, time texts byte by byte, numbers numerically.
int compareStored(SpotField field, const QVariant& a, const QVariant& b);

} // namespace tallyburn::spotorder
