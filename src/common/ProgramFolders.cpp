/*
 * Settles which folders the program works with and fills a home folder with the defaults it lacks.
 * resolve() tries option, environment and standard place in turn and makes the result absolute.
 * copyMissingInto() walks the tree that folder() picks and recreates its relative paths under the
 * given home.
 */
#include "common/ProgramFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tallyburn {

ProgramFolders ProgramFolders::resolve(const QString& homeOption, const QString& configOption)
{
    ProgramFolders folders;
    folders.home = homeOption;
    if (folders.home.isEmpty())
        folders.home = qEnvironmentVariable("TALLYBURN_HOME");
    // A variable set to nothing counts as unset, and the next choice applies.
    if (folders.home.isEmpty())
        folders.home = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);

    folders.configRoot = configOption;
    if (folders.configRoot.isEmpty())
        folders.configRoot = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (folders.configRoot.isEmpty())
        folders.configRoot = QDir::homePath() + QStringLiteral("/.config");

    // A relative path is resolved against the current working directory now, so a later change of
    // directory does not move the folders.
    folders.home = QDir::cleanPath(QDir(folders.home).absolutePath());
    folders.configRoot = QDir::cleanPath(QDir(folders.configRoot).absolutePath());
    return folders;
}

QString ShippedData::folder()
{
    const QString fromEnvironment = qEnvironmentVariable("TALLYBURN_DATA_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString buildTree = QStringLiteral(TALLYBURN_BUILD_DATA_DIR);
    // An executable inside the build tree uses the build tree's data; one installed under a
    // prefix (even a prefix whose name begins like the build tree's) uses the prefix's.
    const QString inBuildTree = QDir(QStringLiteral(TALLYBURN_BUILD_ROOT)).relativeFilePath(appDir);
    // With a build root of /b/tree, /b/tree/bin gives "bin" and passes, while /b/tree-2/bin gives
    // "../tree-2/bin" and does not.
    if (!appDir.isEmpty() && !inBuildTree.startsWith(QStringLiteral(".."))
        && !QDir::isAbsolutePath(inBuildTree) && QFileInfo::exists(buildTree))
        return buildTree;
    return QDir::cleanPath(appDir + QStringLiteral("/../share/tallyburn"));
}

QStringList ShippedData::copyMissingInto(const QString& home, QStringList* failures)
{
    QStringList copied;
    const QDir source(folder());
    // A source folder that does not exist gives an empty result and no entry in failures.
    if (!source.exists())
        return copied;
    QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString relative = source.relativeFilePath(from);
        const QString to = home + QLatin1Char('/') + relative;
        if (QFileInfo::exists(to))
            continue;
        // copy() creates no folders, so the subfolder must exist first; if it cannot be made, the
        // copy fails too and its reason is recorded when a list was passed.
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile file(from);
        if (file.copy(to)) {
            // copies of read-only shipped files must stay editable by the operator
            QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
            copied << relative;
        } else if (failures) {
            *failures << relative + QStringLiteral(": ") + file.errorString();
        }
    }
    return copied;
}

} // namespace tallyburn
