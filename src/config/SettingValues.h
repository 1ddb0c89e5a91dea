#pragma once

#include "common/RgbColor.h"

#include <QString>

#include <optional>

namespace tallyburn {
class LocaleInfo;
}

namespace tallyburn::settingvalues {

// Every conversion between the text of the settings file (or of a configuration box) and
// the typed value the program works with, one pair per kind of value, so that the rest of
// the program never parses a stored text.

// Check-box states are stored "1"/"0", true/false values "True"/"False"; reading accepts
// either spelling and any whole number (non-zero is checked), as the suite's programs do.
std::optional<bool> parseFlag(const QString& text);
std::optional<int> parseInteger(const QString& text);

inline QString checkState(bool checked)
{
    return checked ? QStringLiteral("1") : QStringLiteral("0");
}
inline QString boolean(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// The pane font flags: "True" in any case (blanks around it allowed) is set, any other
// text clear.
bool isTrue(const QString& text);

// Ports and counts of the configuration boxes: decimal digits only, blanks around them
// allowed, no sign, at most what an int holds. Anything else (an empty text among them) is
// no number.
std::optional<int> parseDigits(const QString& text);

// The spot limits: a number in the user's notation (thousands separators ignored wherever
// they stand), its fraction dropped or rounded to the nearest whole number (a half to the
// even one). No number when the text is none or the whole number is beyond an int.
enum class Fraction { Truncated, Rounded };
std::optional<int> parseLimit(const QString& text, const LocaleInfo& locale, Fraction fraction);

// A whole number as written: plain decimal digits; no number is written as an empty text,
// which reads back as no number.
QString numberText(std::optional<int> value);

// The frequency filter range in kHz: a number with "." as the decimal (fractions kept),
// blanks around it allowed; no number when it is none or not finite. Written as the
// shortest plain decimal that reads back as the same value ("60", "0.25").
std::optional<double> parseDecimal(const QString& text);
QString decimalText(std::optional<double> value);

// Colours are red + 256 × green + 65536 × blue, as a decimal integer from 0 to 16777215
// (blanks around it allowed); anything else is no colour.
std::optional<RgbColor> parseColor(const QString& text);
QString colorText(const RgbColor& color);

} // namespace tallyburn::settingvalues
