#pragma once

#include "cluster/parsing/LineTokens.h"

#include <QChar>
#include <QStringView>

namespace tallyburn {

// Splits a received line into at most 80 tokens. Delimiters separate tokens and belong to
// none; carriage return and line feed are no delimiters, so the terminator of a line stays
// glued to its last token (or forms a token of its own after a trailing delimiter).
// Tokens beyond the 80th are not produced.
LineTokens tokenizeLine(QStringView line);

// Blank, ":", ",", "+", ">", "<" and "=", also with the high bit of their 8-bit code set.
// Letters, digits, ".", "-", "/", "#", carriage return and line feed belong to tokens.
bool isTokenDelimiter(QChar ch);

} // namespace tallyburn
