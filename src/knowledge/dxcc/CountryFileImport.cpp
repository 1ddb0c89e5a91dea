/*
 * Turns a country file into the DXCC database and puts it in place of the old one. importFile
 * reads and parses the text, adds entity numbers from a CSV file if one can be used, builds the
 * content and writes it to a temporary file that is renamed over the destination as the last step.
 * Any failure before that leaves the old database as it was. runCommand wraps this for the command
 * line, with messages and an exit code.
 */
#include "knowledge/dxcc/CountryFileImport.h"

#include "common/ProgramFolders.h"
#include "config/SettingsStore.h"
#include "knowledge/dxcc/CountryFileParser.h"
#include "knowledge/dxcc/DxccContentBuilder.h"
#include "knowledge/dxcc/DxccDatabaseLocator.h"
#include "knowledge/dxcc/DxccDatabaseWriter.h"
#include "knowledge/dxcc/EntityNumbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tallyburn {

namespace {

// Returns the file's bytes, or nothing with the reason in error. The isFile() test also turns away
// folders, and the message tells a missing path from one that cannot be opened.
std::optional<QByteArray> readBounded(const QString& path, QString* error)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        *error =
            QStringLiteral("cannot read %1: %2")
                .arg(path, QFileInfo::exists(path) ? file.errorString() : QStringLiteral("no such file"));
        return std::nullopt;
    }
    // One byte more than the parser accepts is enough for it to refuse the file.
    QByteArray bytes = file.read(CountryFileParser::MaximumSize + 1);
    // read() hands back what it got even when it broke off, so the error state must be checked or
    // a truncated file would go to the parser.
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

// SQLite may leave a journal, write-ahead log or shared-memory file beside a database, so a failed
// build is cleared under all four names. Removing one that does not exist simply fails, and the
// result is ignored.
void removeDatabaseFiles(const QString& pathname)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(pathname + QLatin1String(suffix));
}

} // namespace

QString CountryFileImportResult::counts() const
{
    return QStringLiteral(
               "%1 DXCC entities, %2 WAE-only entities, %3 prefixes, %4 exact callsigns, %5 locations")
        .arg(entities)
        .arg(waeOnlyEntities)
        .arg(prefixes)
        .arg(exactCalls)
        .arg(locations);
}

CountryFileImportResult CountryFileImport::importFile(const QString& countryFile, const QString& destination,
                                                      const QString& numbersPath)
{
    // Every early return below hands back this result with error filled in; ok is set only after
    // the rename has succeeded.
    CountryFileImportResult result;
    result.pathname = destination;
    const std::optional<QByteArray> text = readBounded(countryFile, &result.error);
    if (!text)
        return result;
    QString why;
    const auto entities = CountryFileParser::parse(*text, &why);
    if (!entities) {
        result.error = countryFile + QStringLiteral(", ") + why;
        return result;
    }

    // The numbers are optional. A path given by the caller wins, else a "cty.csv" in the country
    // file's own folder is tried. If reading or parsing it fails, the import goes on without
    // numbers and leaves a note saying why.
    std::optional<EntityNumbers::Table> numbers;
    QString csv = numbersPath;
    if (csv.isEmpty()) {
        const QString beside = QFileInfo(countryFile).absolutePath() + QStringLiteral("/cty.csv");
        if (QFileInfo(beside).isFile())
            csv = beside;
    }
    if (!csv.isEmpty()) {
        QString csvError;
        if (const auto csvText = readBounded(csv, &csvError))
            numbers = EntityNumbers::parse(*csvText, &csvError);
        if (numbers)
            result.numbersFile = csv;
        else
            result.notes << QStringLiteral("entity numbers not used: %1, %2").arg(csv, csvError);
    }

    const DxccContent content = DxccContentBuilder::build(*entities, numbers ? &*numbers : nullptr);
    result.notes << content.notes;

    const QFileInfo target(destination);
    if (!QDir().mkpath(target.absolutePath())) {
        result.error = QStringLiteral("cannot create the folder %1").arg(target.absolutePath());
        return result;
    }
    // The temporary file lies in the destination's folder because rename() works only within one
    // file system.
    QTemporaryFile temporary(target.absolutePath() + QLatin1Char('/') + target.fileName()
                             + QStringLiteral(".import-XXXXXX"));
    // The file is renamed or deleted by hand below; automatic removal would act on a name that
    // this function manages itself.
    temporary.setAutoRemove(false);
    if (!temporary.open()) {
        result.error =
            QStringLiteral("cannot create a file beside %1: %2").arg(destination, temporary.errorString());
        return result;
    }
    const QString building = temporary.fileName();
    // Closed so that the writer can open the file by its name; the empty file stays and keeps the
    // unique name taken.
    temporary.close();
    if (!DxccDatabaseWriter::write(content, building, &why)) {
        removeDatabaseFiles(building);
        result.error = QStringLiteral("cannot write %1: %2").arg(destination, why);
        return result;
    }
    // QTemporaryFile creates its file for the owner alone. The rename keeps the permissions, so
    // other users get their read access here, before the file is in place.
    QFile::setPermissions(building, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                        | QFileDevice::ReadOther);
    // rename(2) replaces the old file in one step; QFile::rename would refuse an existing one.
    if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(destination).constData())
        != 0) {
        // Saved first, because the file removals on the next line may overwrite errno.
        const int number = errno;
        removeDatabaseFiles(building);
        result.error = QStringLiteral("cannot replace %1: %2")
                           .arg(destination, QString::fromLocal8Bit(std::strerror(number)));
        return result;
    }
    result.ok = true;
    result.entities = static_cast<int>(content.entities.size());
    result.waeOnlyEntities = content.waeOnlyEntities;
    result.prefixes = static_cast<int>(content.prefixes.size());
    result.exactCalls = static_cast<int>(content.exactCalls.size());
    result.locations = static_cast<int>(content.locations.size());
    return result;
}

// Imports into the default database place under the home folder and returns 0 on success, 1 on
// failure. No numbers path is passed, so only a "cty.csv" beside the country file can supply
// entity numbers.
int CountryFileImport::runCommand(const QString& countryFile, const ProgramFolders& folders)
{
    const QString destination = DxccDatabaseLocator::defaultPathname(folders.home);
    const CountryFileImportResult result = importFile(countryFile, destination);
    // Notes are printed in either case, but after a failure they go to stderr along with the error
    // message.
    for (const QString& note : std::as_const(result.notes))
        std::fprintf(result.ok ? stdout : stderr, "%s\n", qPrintable(note));
    if (!result.ok) {
        std::fprintf(stderr, "tallyburn: import failed, %s; the DXCC database is unchanged\n",
                     qPrintable(result.error));
        return 1;
    }
    std::printf("Imported %s into %s: %s\n", qPrintable(countryFile), qPrintable(destination),
                qPrintable(result.counts()));
    if (!result.numbersFile.isEmpty())
        std::printf("Entity numbers from %s\n", qPrintable(result.numbersFile));
    // The prefix-display program may point everyone at another file; say so rather than
    // let the operator wonder why the import changed nothing.
    SettingsStore settings(folders.configRoot);
    // Asked after the import, so the new file is already there when the locator looks for the
    // database.
    const DxccDatabaseLocation location = DxccDatabaseLocator::locate(settings, folders.home);
    if (location.found && location.pathname != destination)
        std::printf(
            "Note: Tallyburn reads %s, named by Orlinde's DXCCDatabasePathname setting, not this file\n",
            qPrintable(location.pathname));
    std::fflush(stdout);
    return 0;
}

} // namespace tallyburn
