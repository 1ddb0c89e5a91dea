/*
 * Reads settings texts into typed values and writes them back. Each parser returns nothing for a
 * text it cannot accept, which leaves the choice of a fallback to the caller. The writers give an
 * empty text for a missing number, and the parsers turn that back into nothing.
 */
#include "config/SettingValues.h"

#include "common/LocaleInfo.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tallyburn::settingvalues {

// A sign is accepted, unlike in parseDigits(); a value beyond an int fails like any other bad
// text.
std::optional<int> parseInteger(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<bool> parseFlag(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Words come first, then numbers: "-1" is true, "0" is false, and "yes" is neither.
    if (const std::optional<int> number = parseInteger(trimmed))
        return *number != 0;
    return std::nullopt;
}

bool isTrue(const QString& text)
{
    return text.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

std::optional<int> parseDigits(const QString& text)
{
    const QString digits = text.trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar ch : digits) {
        // Comparing with '0' to '9' also keeps out the digits of other scripts, which
        // QChar::isDigit() would accept.
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        // The 64-bit value was at most an int's maximum before this step, so it cannot overflow:
        // 2147483648 is refused at its tenth digit.
        value = value * 10 + (ch.unicode() - u'0');
        // Stop before a long text of digits can overflow.
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<int> parseLimit(const QString& text, const LocaleInfo& locale, Fraction fraction)
{
    const std::optional<double> number = locale.parseUserNumber(text);
    if (!number)
        return std::nullopt;
    // Truncated turns 2.7 into 2 and -2.7 into -2; Rounded turns 2.5 into 2 and 3.5 into 4. The
    // range is tested before the cast, because casting a double too large for an int is undefined.
    const double whole = fraction == Fraction::Truncated ? std::trunc(*number) : std::nearbyint(*number);
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(whole);
}

QString numberText(std::optional<int> value)
{
    return value ? QString::number(*value) : QString();
}

std::optional<double> parseDecimal(const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString decimalText(std::optional<double> value)
{
    return value ? QString::number(*value, 'f', QLocale::FloatingPointShortest) : QString();
}

std::optional<RgbColor> parseColor(const QString& text)
{
    const std::optional<int> value = parseInteger(text);
    if (!value || *value < 0 || *value > 0xFFFFFF)
        return std::nullopt;
    // Red is the lowest byte: 16711680 is 0xFF0000, hence red 0, green 0, blue 255.
    return RgbColor{*value & 0xFF, (*value >> 8) & 0xFF, (*value >> 16) & 0xFF};
}

QString colorText(const RgbColor& color)
{
    // Without the clamp, a red of 300 would carry over into green.
    const auto channel = [](int value) { return std::clamp(value, 0, 255); };
    return QString::number(channel(color.red) + 256 * channel(color.green) + 65536 * channel(color.blue));
}

} // namespace tallyburn::settingvalues
