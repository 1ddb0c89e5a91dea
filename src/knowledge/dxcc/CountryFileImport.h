#pragma once

#include <QString>
#include <QStringList>

namespace tallyburn {

struct ProgramFolders;

// What one import of a country file did.
struct CountryFileImportResult {
    bool ok = false;
    QString error; // why nothing was written: the file and line, or the write that failed
    QString pathname;
    QString numbersFile; // the cty.csv whose entity numbers were used, empty when none
    int entities = 0;    // DXCC entities
    int waeOnlyEntities = 0;
    int prefixes = 0;
    int exactCalls = 0;
    int locations = 0;
    QStringList notes;

    // "340 DXCC entities, 6 WAE-only entities, ..." on one line.
    QString counts() const;
};

// Builds a DXCC database from a country file (cty.dat format) and puts it in place of the
// destination in one step: the new database is written to a temporary file beside it and
// renamed over it only when complete, so a refused or failed import leaves the old file as it
// was and a running program never sees half a database.
class CountryFileImport {
public:
    // The entity numbers come from `numbersPath` (cty.csv), or, when that is empty, from a
    // cty.csv beside the country file if there is one. Without numbers the WAE-only entities
    // are placed by the other rules of DxccContentBuilder.
    static CountryFileImportResult importFile(const QString& countryFile, const QString& destination,
                                              const QString& numbersPath = {});

    // tallyburn --import-cty FILE: imports into <home>/Databases/DXCC.db, prints the counts
    // to standard output and problems to standard error. The exit code of the program.
    static int runCommand(const QString& countryFile, const ProgramFolders& folders);
};

} // namespace tallyburn
