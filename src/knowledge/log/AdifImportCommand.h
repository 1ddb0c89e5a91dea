#pragma once

#include "knowledge/log/LogImporter.h"

#include <QString>

class QTextStream;

namespace tallyburn {

class SettingsStore;

struct AdifImportOptions {
    QString adifPathname;
    // Empty: <home>/Databases/Log.db, and Brinmark's log setting is pointed at it unless it
    // already names an existing log.
    QString logPathname;
    QString home;
    QString countryFile = DxccEntityTable::defaultPathname();
    LogImporter::CallsignResolver resolver;
    // The numbered entities of the DXCC database the resolver reads: their prefixes are the
    // ones the QSOs are filed under (see DxccEntityTable::adoptDatabasePrefixes).
    std::vector<DxccResolver::NumberedEntity> databaseEntities;
};

// `tallyburn --import-adif FILE [--log PATH]`: writes the log file and tells on `out` what
// was read, skipped and written, on `err` why nothing was. Returns the exit status.
int runAdifImport(const AdifImportOptions& options, SettingsStore& settings, QTextStream& out,
                  QTextStream& err);

} // namespace tallyburn
