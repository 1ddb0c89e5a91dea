#pragma once

#include <QString>
#include <QStringList>

namespace tallyburn {

// Where the program keeps its files and where the suite's settings live.
struct ProgramFolders {
    QString home;       // ErrorLog.txt, Databases/, BandModes.txt, Help/, Scripts/
    QString configRoot; // settings root; the suite's INI files live in <root>/Corvalet/

    // home: the --home option, else $TALLYBURN_HOME, else the per-user application data folder.
    // configRoot: the --config-dir option, else $XDG_CONFIG_HOME, else ~/.config.
    static ProgramFolders resolve(const QString& homeOption, const QString& configOption);
};

// The read-only defaults that come with the program (band plan, help pages, the DXCC
// database) and their first-start copy into the program folder.
class ShippedData {
public:
    // The shipped data folder: $TALLYBURN_DATA_DIR when set, else <build tree>/share/tallyburn
    // when the executable runs from its build tree, else <prefix>/share/tallyburn beside the
    // installed executable (<prefix>/bin).
    static QString folder();

    // Copies every shipped file that the program folder does not have yet; an existing file
    // is the operator's and is never overwritten. Returns the relative paths copied; failures
    // are collected in `failures` (relative path and reason).
    static QStringList copyMissingInto(const QString& home, QStringList* failures = nullptr);
};

} // namespace tallyburn
