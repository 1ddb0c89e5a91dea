#pragma once

#include "knowledge/dxcc/DxccContent.h"

#include <QString>

namespace tallyburn {

// Writes the rows into a new DXCC database file in one transaction. The file is built with
// the rollback journal, not WAL, because at run time it is opened read-only and a WAL file
// would need a writable shared-memory file beside it.
class DxccDatabaseWriter {
public:
    // `pathname` must not exist yet or be empty. False with the reason in `error`.
    static bool write(const DxccContent& content, const QString& pathname, QString* error);
};

} // namespace tallyburn
