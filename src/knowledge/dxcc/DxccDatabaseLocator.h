#pragma once

#include <QString>

namespace tallyburn {

class SettingsStore;

// Where the DXCC database is, or why the program cannot go on without it. The session acts
// on a missing file: a message box in the GUI, standard error headless, then the end of the
// program.
struct DxccDatabaseLocation {
    QString pathname;
    bool found = false;
    QString terminatingMessage; // set when not found
};

// Finds the DXCC database. The prefix-display program Orlinde keeps its pathname in its own
// settings (DXCCDatabase/DXCCDatabasePathname); it is read, never written, since the value
// is the sibling's. A value naming a missing file falls back to <home>/Databases/DXCC.db.
class DxccDatabaseLocator {
public:
    static QString defaultPathname(const QString& home);
    static DxccDatabaseLocation locate(const SettingsStore& settings, const QString& home);
};

} // namespace tallyburn
