/*
 * Checks a text's length first, then each position against its allowed letters or digits, with no
 * lookup or conversion.
 */
#include "common/GridSquare.h"

namespace tallyburn {

namespace {
bool isLetterUpTo(QChar ch, char16_t last)
{
    const char16_t upper = ch.toUpper().unicode();
    return upper >= u'A' && upper <= last;
}
bool isAsciiDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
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
    // Positions 4 and 5 are read only for a length of 6.
    return text.size() == 4 || (isLetterUpTo(text.at(4), u'X') && isLetterUpTo(text.at(5), u'X'));
}

} // namespace tallyburn
