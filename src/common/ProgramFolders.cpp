#include "common/ProgramFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace tallyburn {

ProgramFolders ProgramFolders::resolve(const QString& homeOption, const QString& configOption)
{
    ProgramFolders folders;
    folders.home = homeOption;
    if (folders.home.isEmpty())
        folders.home = qEnvironmentVariable("TALLYBURN_HOME");
    if (folders.home.isEmpty())
        folders.home = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);

    folders.configRoot = configOption;
    if (folders.configRoot.isEmpty())
        folders.configRoot = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (folders.configRoot.isEmpty())
        folders.configRoot = QDir::homePath() + QStringLiteral("/.config");

    folders.home = QDir::cleanPath(QDir(folders.home).absolutePath());
    folders.configRoot = QDir::cleanPath(QDir(folders.configRoot).absolutePath());
    return folders;
}

} // namespace tallyburn
