/*
 * Splits a received line into tokens with kind and columns, and works out the day a spot time
 * belongs to. tokenizeLine() finds each run of characters between delimiters and has kindOf()
 * class it; nothing is kept between calls, so the functions can be used in any order.
 */
#include "cluster/parsing/LineTokenizer.h"

namespace tallyburn {

namespace {

bool isDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

bool isLetterUpTo(QChar ch, char16_t lastUpper)
{
    const char16_t c = ch.unicode();
    // The lower-case limit is the upper-case one shifted by the ASCII distance of 32, so a limit
    // of "S" also admits "a" to "s".
    return (c >= u'A' && c <= lastUpper) || (c >= u'a' && c <= lastUpper + (u'a' - u'A'));
}

// Only ASCII letters count: a locator is never written in another script.
bool hasGridShape(QStringView token)
{
    if (token.size() != 4 && token.size() != 6)
        return false;
    if (!isLetterUpTo(token[0], u'S') || !isLetterUpTo(token[1], u'S') || !isDigit(token[2])
        || !isDigit(token[3]))
        return false;
    return token.size() == 4 || (isLetterUpTo(token[4], u'X') && isLetterUpTo(token[5], u'X'));
}

TokenKind kindOf(QStringView token)
{
    // The kind starts as Integer and only loosens: "14025.5" turns Decimal at its point, and
    // "1.2.3" turns Word at the second. A terminator glued to a number, as in "73" plus carriage
    // return, makes it a Word too.
    TokenKind kind = TokenKind::Integer;
    for (const QChar ch : token) {
        if (isDigit(ch))
            continue;
        if (kind == TokenKind::Integer && ch == u'.') {
            kind = TokenKind::Decimal;
            continue;
        }
        kind = TokenKind::Word;
        break;
    }
    if (kind == TokenKind::Word && hasGridShape(token))
        return TokenKind::GridSquare;
    return kind;
}

} // namespace

bool isTokenDelimiter(QChar ch)
{
    // The 8-bit code with its high bit cleared: nodes that set the parity bit still delimit.
    const char16_t code = ch.unicode() & 0x7F;
    // Without this test the mask would let unrelated characters through: U+013A would pass as ":",
    // as 0xBA rightly does.
    if (ch.unicode() > 0xFF)
        return false;
    switch (code) {
    case u' ':
    case u':':
    case u',':
    case u'+':
    case u'>':
    case u'<':
    case u'=':
        return true;
    default:
        return false;
    }
}

LineTokens tokenizeLine(QStringView line)
{
    LineTokens tokens;
    const qsizetype size = line.size();
    qsizetype i = 0;
    while (tokens.count() < LineTokens::MaxTokens) {
        while (i < size && isTokenDelimiter(line[i]))
            ++i;
        if (i >= size)
            break;
        const qsizetype first = i;
        while (i < size && !isTokenDelimiter(line[i]))
            ++i;
        const QStringView token = line.sliced(first, i - first);
        // first counts from 0 and i stands one past the token, so first + 1 and i are both 1-based
        // columns: in "DX de" the tokens span 1 to 2 and 4 to 5.
        tokens.append(token.toString(), kindOf(token), int(first + 1), int(i));
        if (i >= size)
            break;
    }
    return tokens;
}

bool isSpotTime(QStringView text)
{
    return text.size() == 5 && isDigit(text[0]) && isDigit(text[1]) && isDigit(text[2]) && isDigit(text[3])
           && (text[4] == u'Z' || text[4] == u'z');
}

QDate spotDateFromHour(QStringView spotTime, const QDateTime& now)
{
    const QDateTime utc = now.toUTC();
    // The hours compare as two-character texts, so "7Z" or "RTTY" simply match no hour.
    const int hour = utc.time().hour();
    const auto spotHourIs = [spotTime](int h) {
        return spotTime.size() >= 2 && spotTime[0] == QChar(u'0' + h / 10)
               && spotTime[1] == QChar(u'0' + h % 10);
    };
    // Only the hour decides. At 00:05 UTC on 1 May, "2359Z" gives 30 April, while "2259Z" gives 1
    // May.
    int offsetHours = 0;
    if (spotHourIs(hour))
        offsetHours = 0;
    else if (hour == 0 && spotHourIs(23))
        offsetHours = -1;
    else if (hour == 23 && spotHourIs(0))
        offsetHours = 1;
    return utc.addSecs(offsetHours * 3600).date();
}

} // namespace tallyburn
