#pragma once

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>

namespace tallyburn {

// A spot time as nodes write it: exactly four digits and a "Z" or "z" ("1234Z").
bool isSpotTime(QStringView text);

// The UTC date of a spot that carries only its hour and minute. now is the current UTC
// date and time. A spot from the hour 23 seen in the hour 00 was made yesterday; a spot of
// the hour 00 seen in the hour 23 comes from a node whose clock is already past midnight,
// so it is dated tomorrow. Every other hour, even a far one, is taken as today.
QDate spotDateFromHour(QStringView spotTime, const QDateTime& now);

// What a token of a received line looks like. The numbers are the ones the parsers and the
// clicked-line selection compare with.
enum class TokenKind : qint16 {
    Word = 1,       // neither Decimal nor Integer, and no grid locator
    Decimal = 2,    // digits with exactly one "." among them ("5.", ".5" and "." included)
    Integer = 3,    // digits only
    GridSquare = 4, // a Word shaped like a Maidenhead locator: FN42 or FN42HN, either case
};

// A received line split by tokenizeLine(): at most 80 tokens, numbered from 1, each with its
// text, kind and the 1-based columns of its first and last character in the line. Columns
// are what the parsers cut comments by, so they always refer to the line as it was given.
class LineTokens {
public:
    static constexpr int MaxTokens = 80;

    int count() const { return m_count; }

    // k is 1..count(); outside that range an empty Word at column 0.
    const QString& text(int k) const { return valid(k) ? m_tokens[k - 1].text : empty().text; }
    TokenKind kind(int k) const { return valid(k) ? m_tokens[k - 1].kind : TokenKind::Word; }
    int start(int k) const { return valid(k) ? m_tokens[k - 1].start : 0; }
    int end(int k) const { return valid(k) ? m_tokens[k - 1].end : 0; }

    // Replaces the text of token k and keeps its kind and columns: the parsers take the line
    // terminator off the last token this way.
    void setText(int k, const QString& text)
    {
        if (valid(k))
            m_tokens[k - 1].text = text;
    }

    // Used by tokenizeLine(); appends a token when fewer than MaxTokens are held.
    void append(const QString& text, TokenKind kind, int start, int end)
    {
        if (m_count < MaxTokens)
            m_tokens[m_count++] = Token{text, kind, start, end};
    }

private:
    struct Token {
        QString text;
        TokenKind kind = TokenKind::Word;
        int start = 0;
        int end = 0;
    };
    static const Token& empty()
    {
        static const Token none;
        return none;
    }
    bool valid(int k) const { return k >= 1 && k <= m_count; }

    std::array<Token, MaxTokens> m_tokens;
    int m_count = 0;
};

// Splits a received line into at most 80 tokens. Delimiters separate tokens and belong to
// none; carriage return and line feed are no delimiters, so the terminator of a line stays
// glued to its last token (or forms a token of its own after a trailing delimiter).
// Tokens beyond the 80th are not produced.
LineTokens tokenizeLine(QStringView line);

// Blank, ":", ",", "+", ">", "<" and "=", also with the high bit of their 8-bit code set.
// Letters, digits, ".", "-", "/", "#", carriage return and line feed belong to tokens.
bool isTokenDelimiter(QChar ch);

} // namespace tallyburn
