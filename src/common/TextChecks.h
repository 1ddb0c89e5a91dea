#pragma once

#include <QString>
#include <QtGlobal>

namespace tallyburn {

// Small checks on texts received from clusters, IRC and the operator.

// Not empty and the first character is "0" to "9".
bool startsWithDigit(const QString& text);

// A 16-bit integer as text: leading blanks dropped, then only digits and signs; one
// character must be a digit; a longer text needs a digit, one optional leading sign (a sign
// elsewhere, as in "4-2", does not convert) and a value from -32768 to 32767.
bool isSmallInteger(const QString& text);

// The larger of the two; b on a tie.
constexpr qint16 LargerOf(qint16 a, qint16 b)
{
    return a > b ? a : b;
}

} // namespace tallyburn
