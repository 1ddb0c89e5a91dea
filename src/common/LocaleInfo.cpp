#include "common/LocaleInfo.h"

#include <charconv>
#include <cmath>

namespace tallyburn {

namespace {

const QString kFallbackSpotDatePattern = QStringLiteral("yyyy-MM-dd");

// Widens every year field of a Qt date pattern to "yyyy" and says whether the pattern
// names a day of the month, a month and a year. Quoted text is copied untouched; letters
// keep their case, because in a Qt pattern "MM" is the month and "mm" the minute.
struct WidenedPattern {
    QString pattern;
    bool hasDay = false;
    bool hasMonth = false;
    bool hasYear = false;
};

WidenedPattern widenYear(const QString& source)
{
    WidenedPattern result;
    qsizetype i = 0;
    while (i < source.size()) {
        const QChar ch = source.at(i);
        if (ch == u'\'') {
            // a quoted literal, '' standing for one apostrophe inside or outside quotes
            qsizetype end = i + 1;
            while (end < source.size()) {
                if (source.at(end) == u'\'') {
                    if (end + 1 < source.size() && source.at(end + 1) == u'\'') {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            result.pattern += source.mid(i, end - i + 1);
            i = end + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < source.size() && source.at(i + run) == ch)
            ++run;
        if (ch == u'y') {
            result.pattern += QStringLiteral("yyyy");
            result.hasYear = true;
        } else {
            result.pattern += source.mid(i, run);
            if (ch == u'd' && run <= 2) // "ddd" and "dddd" are weekday names, not the day
                result.hasDay = true;
            if (ch == u'M')
                result.hasMonth = true;
        }
        i += run;
    }
    return result;
}

} // namespace

LocaleInfo::LocaleInfo(QLocale locale) : m_locale(std::move(locale))
{
    loadSeparators();
    m_spotDatePattern = buildSpotDatePattern();
}

void LocaleInfo::loadSeparators()
{
    const QString thousands = m_locale.groupSeparator();
    const QString decimal = m_locale.decimalPoint();
    m_decimal = decimal.isEmpty() ? QChar(u'.') : decimal.at(0);
    if (!thousands.isEmpty())
        m_thousands = thousands.at(0);
    else
        m_thousands = m_decimal == u',' ? QChar(u'.') : QChar(u',');
}

QString LocaleInfo::localizeNumber(const QString& text) const
{
    if (m_decimal == u'.' && m_thousands == u',')
        return text;
    QString result = text;
    for (QChar& ch : result) {
        if (ch == u',')
            ch = m_thousands;
        else if (ch == u'.')
            ch = m_decimal;
    }
    return result;
}

namespace {

// The plain form almost every frequency of a spot takes, digits with at most one decimal
// separator between digits and no leading zero ("14025.3"), read without building a
// string: every spot is read this way two or three times. Anything else is nullopt here and
// goes the general way, which reads this form to the same value.
std::optional<double> plainNumber(const QString& text, QChar decimal)
{
    constexpr qsizetype MaxPlain = 24;
    const qsizetype size = text.size();
    if (size == 0 || size > MaxPlain || decimal.unicode() >= 0x80)
        return std::nullopt;
    char ascii[MaxPlain];
    qsizetype point = -1;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            ascii[i] = char(c);
        } else if (c == decimal.unicode() && point < 0) {
            point = i;
            ascii[i] = '.';
        } else {
            return std::nullopt;
        }
    }
    if (point == 0 || point == size - 1 || (ascii[0] == '0' && size > 1 && point != 1))
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(ascii, ascii + size, value);
    if (error != std::errc() || end != ascii + size || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> LocaleInfo::parseUserNumber(const QString& text) const
{
    if (m_decimal != m_thousands && !m_thousands.isDigit())
        if (const std::optional<double> plain = plainNumber(text, m_decimal))
            return plain;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;

    // A space-like thousands separator (fr_FR uses U+202F) is often typed as a plain blank.
    const bool spaceGrouping = m_thousands.isSpace();
    QString plain;
    plain.reserve(trimmed.size());
    for (const QChar ch : trimmed) {
        if (ch == m_thousands || (spaceGrouping && ch.isSpace()))
            continue;
        plain += ch == m_decimal ? QChar(u'.') : ch;
    }

    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double value = c.toDouble(plain, &ok);
    if (!ok) // digits of the locale's own script
        value = m_locale.toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString LocaleInfo::shortDateFormat() const
{
    return m_locale.dateFormat(QLocale::ShortFormat);
}

QString LocaleInfo::formatSpotDate(const QDate& date) const
{
    return m_locale.toString(date, m_spotDatePattern);
}

QDate LocaleInfo::parseSpotDate(const QString& text) const
{
    return m_locale.toDate(text, m_spotDatePattern);
}

QString LocaleInfo::buildSpotDatePattern() const
{
    const WidenedPattern widened = widenYear(shortDateFormat());
    if (!widened.hasDay || !widened.hasMonth || !widened.hasYear)
        return kFallbackSpotDatePattern;
    // Some locale patterns do not survive a round trip through Qt's parser; such a pattern
    // would make every spot date unreadable, so prove it on days that tell day from month.
    for (const QDate probe : {QDate(2004, 3, 5), QDate(2026, 12, 31), QDate(2000, 1, 9)}) {
        if (m_locale.toDate(m_locale.toString(probe, widened.pattern), widened.pattern) != probe)
            return kFallbackSpotDatePattern;
    }
    return widened.pattern;
}

} // namespace tallyburn
