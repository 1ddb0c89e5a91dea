/*
 * Runs one ADIF import from the command line and tells the operator what came of it. It settles
 * where the log goes, loads the entity table, adds the database's entities to it, and only then
 * hands both to the importer. The report goes to `out` and failures to `err`. The log setting is
 * touched last, and only after a successful import into the default log. The result is the exit
 * code: 0 when the log was written, 1 otherwise.
 */
#include "knowledge/log/AdifImportCommand.h"

#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace tallyburn {

namespace {

void printReport(const LogImportReport& report, const QString& adif, const QString& log, bool written,
                 QTextStream& out)
{
    out << "Read " << report.recordsRead << " QSO records from " << adif << "\n";
    for (const LogImportReport::Skipped& skipped : report.skipped) {
        out << "  skipped record " << skipped.record;
        // A negative offset means the record has no known position, so none is printed.
        if (skipped.offset >= 0)
            out << " (byte " << skipped.offset << ")";
        out << ": " << skipped.reason << "\n";
    }
    // After a failed import only the records read and skipped are reported, as the totals below
    // describe a written log.
    if (!written)
        return;
    out << "Wrote " << report.qsosImported << " QSOs to " << log << " (" << report.skipped.size()
        << " skipped)\n";
    out << "Entities: " << report.entities << " in Progress, " << report.entitiesWorked << " worked, "
        << report.entitiesConfirmed << " confirmed\n";
    if (report.dataQsosAsRtty > 0)
        out << "MFSK-family and PSK QSOs counted as RTTY (digital DXCC, Brinmark's Award/AwardDigital): "
            << report.dataQsosAsRtty << "\n";
    if (report.qsosWithoutEntity > 0)
        out << "QSOs that count for no DXCC entity: " << report.qsosWithoutEntity << "\n";
    for (const QString& warning : report.warnings)
        out << "Note: " << warning << "\n";
}

// Points the logging program's setting at the new log unless it names another log that
// exists: that one is the operator's choice, and this program never takes it away.
void pointLogSetting(SettingsStore& settings, const QString& written, QTextStream& out)
{
    const QString current = settings.get(settings::logPathname());
    const QString target = QFileInfo(written).absoluteFilePath();
    // Both sides are made absolute, so a relative setting that leads to the same file counts as
    // already naming it.
    if (!current.isEmpty() && QFileInfo(current).absoluteFilePath() == target) {
        out << "Brinmark's log setting (Configuration/LogPathname) already names " << target << "\n";
        return;
    }
    // A setting whose file no longer exists does not stop here and is replaced below.
    if (!current.isEmpty() && QFileInfo(current).isFile()) {
        out << "Brinmark's log setting (Configuration/LogPathname) names the existing log " << current
            << "; left unchanged\n";
        return;
    }
    if (settings.save(settings::logPathname(), target))
        out << "Brinmark's log setting (Configuration/LogPathname) now names " << target << "\n";
    else
        out << "Brinmark's log setting could not be written; it still names \"" << current << "\"\n";
}

} // namespace

int runAdifImport(const AdifImportOptions& options, SettingsStore& settings, QTextStream& out,
                  QTextStream& err)
{
    const bool defaultLog = options.logPathname.isEmpty();
    const QString logPathname =
        defaultLog ? options.home + QStringLiteral("/Databases/Log.db") : options.logPathname;
    // Only the default log gets its directory created; a path given by the operator is used as it
    // is.
    if (defaultLog && !QDir().mkpath(QFileInfo(logPathname).absolutePath())) {
        err << "tallyburn: cannot create " << QFileInfo(logPathname).absolutePath()
            << "; nothing was written\n";
        return 1;
    }

    DxccEntityTable entities;
    // A country file that fails to load does not end the import; the message depends on whether
    // the database's entities can stand in for it.
    if (!entities.load(options.countryFile)) {
        if (options.databaseEntities.empty())
            err << "tallyburn: " << entities.error()
                << "; DXCC numbers cannot be mapped to entities (install the package hamradio-files)\n";
        else
            err << "tallyburn: " << entities.error()
                << "; the entity numbers of the DXCC database are used\n";
    }
    entities.adoptDatabasePrefixes(options.databaseEntities);

    LogImporter importer(entities, options.resolver);
    // The log counts by the setting of the moment; a later change counts from the next import.
    const bool digital = settings.get(settings::awardDigital()).trimmed() == QLatin1String("1");
    // Must be set before importAdif runs. Any value other than "1", an unset one included, selects
    // OwnFamilies.
    importer.setDataModes(digital ? awards::DataModes::AsRtty : awards::DataModes::OwnFamilies);
    const bool ok = importer.importAdif(options.adifPathname, logPathname);
    // A failed import that had read records still prints them, so the operator sees which were
    // skipped.
    if (importer.report().recordsRead > 0 || ok)
        printReport(importer.report(), options.adifPathname, logPathname, ok, out);
    if (!ok) {
        // Flushed first so that the report appears ahead of the error when both streams share a
        // terminal.
        out.flush();
        err << "tallyburn: " << importer.error() << "; nothing was written\n";
        return 1;
    }
    // A failure to save the setting is only reported; the exit code stays 0 because the log itself
    // was written.
    if (defaultLog)
        pointLogSetting(settings, logPathname, out);
    return 0;
}

} // namespace tallyburn
