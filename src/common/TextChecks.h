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

// A Maidenhead locator as clusters put it in spot comments and WWV lines: a square of two
// letters A-S and two digits (FN42), or a subsquare with two more letters A-X (FN42HN).
// Letters match without regard to case; any other length is no grid square.
bool isGridSquare(const QString& text);

} // namespace tallyburn
