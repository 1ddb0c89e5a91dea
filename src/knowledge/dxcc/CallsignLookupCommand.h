#pragma once

#include <QStringList>

namespace tallyburn {

struct ProgramFolders;

// tallyburn --lookup [CALL...]: how an operator checks what a callsign resolves to, and how
// the resolver is held against other resolvers. For each callsign (the arguments, or one a
// line on standard input when there are none) one tab-separated line: the callsign, the
// DXCCPrefix an entry of it is stored with ("?" when unresolved), the location, its
// continent, the origin label, and the CQ and ITU zones of the country-file row that matched
// (its own zones where the file overrides the entity's). The zones stay empty with a
// database that does not hold them.
class CallsignLookupCommand {
public:
    // The DXCC database is found as a run finds it; without one the run's terminating
    // message and exit code. The exit code of the program.
    static int runCommand(const QStringList& callsigns, const ProgramFolders& folders);
};

} // namespace tallyburn
