#include "view/ViewRows.h"

#include "common/sqlite/SqliteStatement.h"
#include "view/TimeSortKey.h"

namespace tallyburn {

bool readViewRows(const QSqlDatabase& database, const QString& sql, const QVariantList& values,
                  bool withTimeKey, ViewRows& rows, QString* error)
{
    sqlite3* db = sqliteHandleOf(database);
    if (!db) {
        *error = QStringLiteral("the spot database is not open");
        return false;
    }
    SqliteStatement statement;
    if (!statement.prepare(db, sql)) {
        *error = statement.lastError();
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        if (!statement.bindValue(i + 1, values[i])) {
            *error = statement.lastError();
            return false;
        }
    }
    while (statement.next()) {
        const qint64 rowId = statement.int64(0);
        rows.rowIds.push_back(rowId);
        if (!withTimeKey)
            continue;
        qint64 key = timekey::Null;
        if (statement.isText(1)) {
            int size = 0;
            const char* bytes = statement.utf8(1, &size);
            key = timekey::fromAscii(bytes, size);
        } else if (!statement.isNull(1)) {
            key = timekey::Irregular;
        }
        rows.timeKeys.push_back(key);
        if (key == timekey::Irregular)
            rows.irregularKeys.insert(rowId, statement.value(1));
    }
    if (statement.failed()) {
        *error = statement.lastError();
        return false;
    }
    return true;
}

} // namespace tallyburn
