/*
 * Tests the shape of short texts character by character, keeping no state between calls.
 * isSmallInteger() does the most: it skips blanks, turns away foreign characters, then converts to
 * test the range.
 */
#include "common/TextChecks.h"

namespace tallyburn {

namespace {
bool isAsciiDigit(QChar ch)
{
    // Compared by code because QChar::isDigit() also accepts digits of other scripts.
    return ch >= u'0' && ch <= u'9';
}
bool isSign(QChar ch)
{
    return ch == u'+' || ch == u'-';
}
} // namespace

bool startsWithDigit(const QString& text)
{
    return !text.isEmpty() && isAsciiDigit(text.front());
}

bool isSmallInteger(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == u' ')
        ++start;
    const QStringView rest = QStringView(text).mid(start);
    if (rest.isEmpty())
        return false;

    bool anyDigit = false;
    for (const QChar ch : rest) {
        if (isAsciiDigit(ch))
            anyDigit = true;
        else if (!isSign(ch))
            return false;
    }
    // A single character passes only as a digit, so a lone sign is refused.
    if (rest.size() == 1)
        return isAsciiDigit(rest.front());
    if (!anyDigit)
        return false;

    // Converts to a number: one optional leading sign, then digits only.
    const bool negative = rest.front() == u'-';
    const QStringView digits = isSign(rest.front()) ? rest.mid(1) : rest;
    qint32 magnitude = 0;
    for (const QChar ch : digits) {
        if (!isAsciiDigit(ch))
            return false;
        // With the limit below, the largest step is 32768 * 10 + 9 = 327689, which fits in 32
        // bits.
        magnitude = magnitude * 10 + (ch.unicode() - u'0');
        if (magnitude > 32768) // already out of range; stop before it could overflow
            return false;
    }
    // "-32768" passes and "32768" does not: the negative side reaches one further.
    return negative ? magnitude <= 32768 : magnitude <= 32767;
}

namespace {
bool isLetterUpTo(QChar ch, char16_t last)
{
    const char16_t upper = ch.toUpper().unicode();
    return upper >= u'A' && upper <= last;
}
} // namespace

bool isGridSquare(const QString& text)
{
    if (text.size() != 4 && text.size() != 6)
        return false;
    if (!isLetterUpTo(text.at(0), u'S') || !isLetterUpTo(text.at(1), u'S'))
        return false;
    if (!isAsciiDigit(text.at(2)) || !isAsciiDigit(text.at(3)))
        return false;
    // A length of 4 ends the test here, before positions that do not exist are read.
    return text.size() == 4 || (isLetterUpTo(text.at(4), u'X') && isLetterUpTo(text.at(5), u'X'));
}

} // namespace tallyburn
