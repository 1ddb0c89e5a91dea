#pragma once

#include <QString>

namespace tallyburn {

// Where the DXCC database is, or why the program cannot go on without it. The session acts
// on a missing file: a message box in the GUI, standard error headless, then the end of the
// program.
struct DxccDatabaseLocation {
    QString pathname;
    bool found = false;
    QString terminatingMessage; // set when not found
};

} // namespace tallyburn
