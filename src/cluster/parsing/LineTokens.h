#pragma once

#include "cluster/parsing/TokenKind.h"

#include <QString>

#include <array>

namespace tallyburn {

// A received line split by TokenizeLine: at most 80 tokens, numbered from 1, each with its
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

    // Used by TokenizeLine; appends a token when fewer than MaxTokens are held.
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

} // namespace tallyburn
