/*
 * Splits a text into fields and end markers, one token per next() call. next() looks for the next
 * "<" from m_pos and hands it to nextAdif() or nextCommand(), which parse the specifier, cut the
 * value by its length and leave m_pos behind what they consumed. m_pos is the only state that
 * changes between calls, so the text is read strictly forward, and after a Malformed token in ADIF
 * text skipToRecordEnd() carries on from wherever the failed step left it.
 */
#include "links/TaggedFieldScanner.h"

#include <algorithm>

namespace tallyburn {

namespace {

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// lowerName has to be lower case, since only the text is folded. The size test comes before
// text[i] because a view has no terminating zero, and the last comparison rejects longer text such
// as "eorx".
bool isMarker(QByteArrayView text, const char* lowerName)
{
    qsizetype i = 0;
    for (; lowerName[i] != '\0'; ++i)
        if (i >= text.size() || lowerAscii(text[i]) != lowerName[i])
            return false;
    return i == text.size();
}

// Digits only, no sign; nullopt-like -1 when it is not a number or exceeds `limit`.
qsizetype adifLength(QByteArrayView text, qsizetype limit, bool& tooLong)
{
    tooLong = false;
    if (text.isEmpty())
        return -1;
    qsizetype value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        // Adding up stops at the first value above the limit, so a long run of digits cannot
        // overflow: with limit 50, "512" gives 5, then 51, and the 2 is only checked for being a
        // digit.
        if (!tooLong) {
            value = value * 10 + (c - '0');
            tooLong = value > limit;
        }
    }
    return tooLong ? -1 : value;
}

// The sibling programs convert the length text to a 16-bit integer; anything that is not
// one (a type suffix, an empty text, 40000) counts as 0.
int commandLength(QByteArrayView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return 0;
    int value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
        // 32768 has to pass here because the sign is applied later: "-32768" is a valid 16-bit
        // number, while "32768" becomes 0 at the final range test. Leaving early also keeps value
        // from overflowing.
        if (value > 32768)
            return 0;
    }
    if (negative)
        value = -value;
    return (value < -32768 || value > 32767) ? 0 : value;
}

QString shown(QByteArrayView text)
{
    constexpr qsizetype Shown = 40;
    QString s = QString::fromLatin1(text.first(std::min(text.size(), Shown)));
    // Control characters such as line breaks become blanks, so the quoted text stays on one line
    // of the message.
    for (QChar& c : s)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    return text.size() > Shown ? s + QStringLiteral("...") : s;
}

} // namespace

TaggedFieldScanner::TaggedFieldScanner(QByteArrayView text, Dialect dialect)
    : m_text(text), m_dialect(dialect)
{
}

TaggedToken TaggedFieldScanner::malformed(qsizetype open, QString problem)
{
    TaggedToken token;
    token.kind = TaggedToken::Kind::Malformed;
    token.offset = open;
    token.problem = std::move(problem);
    return token;
}

TaggedToken TaggedFieldScanner::next()
{
    const qsizetype open = m_pos < m_text.size() ? m_text.indexOf('<', m_pos) : -1;
    if (open < 0) {
        m_pos = m_text.size();
        return {};
    }
    return m_dialect == Dialect::Adif ? nextAdif(open) : nextCommand(open);
}

TaggedToken TaggedFieldScanner::nextAdif(qsizetype open)
{
    const QByteArrayView window =
        m_text.sliced(open + 1, std::min(m_text.size() - open - 1, MaxSpecifierLength));
    const qsizetype closeInWindow = window.indexOf('>');
    if (closeInWindow < 0) {
        // Only the "<" is consumed, so a following next() can still find a field that starts
        // inside the window.
        m_pos = open + 1;
        return malformed(
            open, QStringLiteral("a field specifier \"<%1\" is not closed by \">\"").arg(shown(window)));
    }
    const qsizetype close = open + 1 + closeInWindow;
    const QByteArrayView inner = window.first(closeInWindow);
    // Set before the checks below, so after a bad tag or length the scan goes on behind the ">".
    m_pos = close + 1;

    const qsizetype colon = inner.indexOf(':');
    if (colon < 0) {
        TaggedToken token;
        token.offset = open;
        if (isMarker(inner, "eor")) {
            token.kind = TaggedToken::Kind::EndOfRecord;
            return token;
        }
        if (isMarker(inner, "eoh")) {
            token.kind = TaggedToken::Kind::EndOfHeader;
            return token;
        }
        return malformed(open,
                         QStringLiteral("\"<%1>\" is neither a field nor an end marker").arg(shown(inner)));
    }
    const QByteArrayView tag = inner.first(colon);
    QByteArrayView lengthText = inner.sliced(colon + 1);
    QByteArrayView type;
    // <freq:6:N> splits into length "6" and type "N"; further colons stay in the type.
    if (const qsizetype second = lengthText.indexOf(':'); second >= 0) {
        type = lengthText.sliced(second + 1);
        lengthText = lengthText.first(second);
    }
    if (tag.isEmpty())
        return malformed(open, QStringLiteral("a field without a name"));
    const qsizetype remaining = m_text.size() - m_pos;
    bool tooLong = false;
    const qsizetype length = adifLength(lengthText, remaining, tooLong);
    if (tooLong)
        return malformed(
            open, QStringLiteral("the length of field %1 runs past the end of the text").arg(shown(tag)));
    if (length < 0)
        return malformed(open, QStringLiteral("the length \"%1\" of field %2 is not a number")
                                   .arg(shown(lengthText), shown(tag)));

    TaggedToken token;
    token.kind = TaggedToken::Kind::Field;
    token.offset = open;
    token.field = TaggedField{tag, type, m_text.sliced(m_pos, length)};
    m_pos += length;
    return token;
}

// Traced on "<mode:2>CW": open 0, colon 5 and close 7 give the tag "mode", start 8 and a value of
// 2 bytes, leaving m_pos at 10.
TaggedToken TaggedFieldScanner::nextCommand(qsizetype open)
{
    TaggedToken token;
    token.offset = open;
    // Tested before the search for a colon, because "<eor>" has none and would otherwise be
    // returned as the end of the text.
    if (isMarker(m_text.sliced(open, std::min<qsizetype>(5, m_text.size() - open)), "<eor>")) {
        m_pos = open + 5;
        token.kind = TaggedToken::Kind::EndOfRecord;
        return token;
    }
    const qsizetype close = m_text.indexOf('>', open + 1);
    const qsizetype colon = close < 0 ? -1 : m_text.first(close).indexOf(':', open + 1);
    if (close < 0 || colon < 0) {
        m_pos = m_text.size();
        return {};
    }
    const int length = commandLength(m_text.sliced(colon + 1, close - colon - 1));
    if (length < 0) {
        m_pos = m_text.size();
        return malformed(open, QStringLiteral("negative length %1").arg(length));
    }
    const qsizetype start = close + 1;
    const qsizetype taken = std::min<qsizetype>(length, m_text.size() - start);
    token.kind = TaggedToken::Kind::Field;
    token.field = TaggedField{m_text.sliced(open + 1, colon - open - 1), {}, m_text.sliced(start, taken)};
    m_pos = start + taken;
    return token;
}

TaggedToken::Kind TaggedFieldScanner::skipToRecordEnd()
{
    while (m_pos < m_text.size()) {
        const qsizetype open = m_text.indexOf('<', m_pos);
        if (open < 0)
            break;
        // Lengths are ignored here, so an "<eor>" inside a value counts as well. Moving only one
        // byte past each "<" keeps the marker in "<<eor>" from being missed.
        const QByteArrayView marker = m_text.sliced(open, std::min<qsizetype>(5, m_text.size() - open));
        m_pos = open + 1;
        if (isMarker(marker, "<eor>")) {
            m_pos = open + 5;
            return TaggedToken::Kind::EndOfRecord;
        }
        if (isMarker(marker, "<eoh>")) {
            m_pos = open + 5;
            return TaggedToken::Kind::EndOfHeader;
        }
    }
    m_pos = m_text.size();
    return TaggedToken::Kind::End;
}

} // namespace tallyburn
