#pragma once

#include "knowledge/dxcc/DxccDatabaseLocation.h"

#include <QString>

namespace tallyburn {

class SettingsStore;

// Finds the DXCC database. The prefix-display program Orlinde keeps its pathname in its own
// settings (DXCCDatabase/DXCCDatabasePathname); it is read, never written, since the value
// is the sibling's. A value naming a missing file falls back to <home>/Databases/DXCC.db.
class DxccDatabaseLocator {
public:
    static QString defaultPathname(const QString& home);
    static DxccDatabaseLocation locate(const SettingsStore& settings, const QString& home);
};

} // namespace tallyburn
