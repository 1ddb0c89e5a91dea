#pragma once

#include "cluster/panes/ClickedLineAction.h"

#include <QStringView>

namespace tallyburn {

// The line of a pane's text that holds the character offset `position`: from the character
// after the previous CR or LF to the one before the next. Null when the position is 0, the
// text empty or the position past its end; a click at the very start of a pane means nothing.
QStringView clickedLineAt(QStringView paneText, qsizetype position);

// What a double-click on this line does. Pure: the window carries the action out.
ClickedLineAction decideClickedLine(QStringView line);

// Both together, over a whole pane's text.
ClickedLineAction selectClickedLine(QStringView paneText, qsizetype position);

} // namespace tallyburn
