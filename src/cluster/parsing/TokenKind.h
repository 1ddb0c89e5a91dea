#pragma once

#include <QtGlobal>

namespace tallyburn {

// What a token of a received line looks like. The numbers are the ones the parsers and the
// clicked-line selection compare with.
enum class TokenKind : qint16 {
    Word = 1,       // neither Decimal nor Integer, and no grid locator
    Decimal = 2,    // digits with exactly one "." among them ("5.", ".5" and "." included)
    Integer = 3,    // digits only
    GridSquare = 4, // a Word shaped like a Maidenhead locator: FN42 or FN42HN, either case
};

} // namespace tallyburn
