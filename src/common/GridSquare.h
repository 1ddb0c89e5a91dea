#pragma once

#include <QString>

namespace tallyburn {

// A Maidenhead locator as clusters put it in spot comments and WWV lines: a square of two
// letters A-S and two digits (FN42), or a subsquare with two more letters A-X (FN42HN).
// Letters match without regard to case; any other length is no grid square.
bool isGridSquare(const QString& text);

} // namespace tallyburn
