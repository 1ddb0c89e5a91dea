#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

#include <limits>

namespace tallyburn::timekey {

// A time column's stored value packed into 64 bits so that the display model can place
// rows without reading SQLite. Times are stored as text "yyyy-MM-dd HH:mm:ss" and SQLite
// orders that column byte by byte. Every text of exactly that shape (ASCII digits and the
// five separators) is packed as its fourteen digits read as one decimal number, which
// orders exactly as the bytes do, whether or not the digits make a real date. NULL packs
// below every packed text, as SQLite puts NULL first.
//
// Any other stored value (a text another program wrote, "" or a number kept as text) is
// Irregular: its order among the packed texts depends on the whole text, so the caller
// keeps the value itself and compares it with compare() below.
constexpr qint64 Null = std::numeric_limits<qint64>::min();
constexpr qint64 Irregular = Null + 1;

// Null, Irregular or the packed digits (never negative).
qint64 fromStored(const QVariant& stored);
// The same for a non-null text: Irregular or the packed digits.
qint64 fromText(QStringView text);
// The same for UTF-8 bytes as SQLite hands them out.
qint64 fromAscii(const char* bytes, int length);
// The stored text of a packed key; a null string for Null and Irregular.
QString toStored(qint64 key);

// Orders two keys as SQLite orders their stored values; an Irregular key is represented
// by its stored value (`irregularA`, `irregularB`), which is not looked at otherwise.
int compare(qint64 a, const QVariant& irregularA, qint64 b, const QVariant& irregularB);

} // namespace tallyburn::timekey
