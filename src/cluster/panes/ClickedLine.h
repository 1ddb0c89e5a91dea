#pragma once

#include <QString>
#include <QStringView>

namespace tallyburn {

// What a double-click on a receive-pane line asks for.
struct ClickedLineAction {
    enum class Kind {
        Nothing,
        ReadMessage, // a message-list line: send `command` ("r 17") to the node, no echo
        Listing,     // "frequency callsign ...": tune, then a lookup by the prefix display
        Spot,        // "DX de ...": tune, then the logger's new callsign (or a lookup)
    };
    Kind kind = Kind::Nothing;
    QString command;
    QString frequency; // kHz, as the line wrote it
    QString callsign;
};

// The line of a pane's text that holds the character offset `position`: from the character
// after the previous CR or LF to the one before the next. Null when the position is 0, the
// text empty or the position past its end; a click at the very start of a pane means nothing.
QStringView clickedLineAt(QStringView paneText, qsizetype position);

// What a double-click on this line does. Pure: the window carries the action out.
ClickedLineAction decideClickedLine(QStringView line);

// Both together, over a whole pane's text.
ClickedLineAction selectClickedLine(QStringView paneText, qsizetype position);

} // namespace tallyburn
