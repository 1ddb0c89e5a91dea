#pragma once

#include <QString>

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

} // namespace tallyburn
