#pragma once

#include <QtGlobal>

namespace tallyburn {

// How a maintenance action of the spot database ended.
struct MaintenanceResult {
    enum class Status {
        Done,        // committed (possibly with nothing to change)
        IllegalDate, // the prune retention date is no date; the operator was told
        Busy,        // refused: the spot queue was being recorded; nothing changed
        NotOpen,     // no spot database is open; nothing changed
        Failed,      // an engine error, logged; the transaction was rolled back
    };
    Status status = Status::Done;
    qint64 entries = 0;    // entries deleted (prune, clear) or changed (award update)
    int ignoredPieces = 0; // award update: pieces of the progress list beyond position 14

    bool done() const { return status == Status::Done; }
};

} // namespace tallyburn
