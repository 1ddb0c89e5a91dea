#pragma once

#include <QString>

namespace tallyburn {

// Where the program keeps its files and where the suite's settings live.
struct ProgramFolders {
    QString home;       // ErrorLog.txt, Databases/, BandModes.txt, Help/, Scripts/
    QString configRoot; // settings root; the suite's INI files live in <root>/Corvalet/

    // home: the --home option, else $TALLYBURN_HOME, else the per-user application data folder.
    // configRoot: the --config-dir option, else $XDG_CONFIG_HOME, else ~/.config.
    static ProgramFolders resolve(const QString& homeOption, const QString& configOption);
};

} // namespace tallyburn
