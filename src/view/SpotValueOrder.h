#pragma once

#include "spots/SpotRecord.h"

#include <QString>
#include <QVariant>

#include <string_view>

namespace tallyburn::spotorder {

// The in-memory filter and the incremental display model must agree with SQLite to the
// last row, so these helpers reproduce SQLite's rules rather than Qt's.

// A field value that SQLite would store as NULL: no value, a null string, an invalid
// time, or a NaN frequency (SQLite turns NaN into NULL).
bool isNull(const QVariant& value);

// One byte as SQLite's NOCASE collation folds it: only ASCII letters, to lower case.
inline unsigned char foldNoCase(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// SQLite's NOCASE collation: UTF-8 bytes compared with only ASCII letters folded to lower
// case, then the shorter first. Negative, zero or positive like strcmp.
int compareNoCase(std::string_view a, std::string_view b);
int compareNoCase(const QString& a, const QString& b);

// Compares two stored values of one field the way SQLite's ORDER BY on that column does:
// NULL first, text fields with NOCASE, time texts byte by byte, numbers numerically.
int compareStored(SpotField field, const QVariant& a, const QVariant& b);

} // namespace tallyburn::spotorder
