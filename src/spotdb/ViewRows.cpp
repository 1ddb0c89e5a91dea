/*
 * Runs a query through the SQLite C API on the connection beneath a QSqlDatabase and collects the
 * rowid of each result row and, on request, a time key. The query must deliver the rowid in its
 * first column and, with withTimeKey, the time in its second. Results are appended to rows, which
 * is not cleared first, so those read before a failure stay there.
 */
#include "spotdb/ViewRows.h"

#include "spotdb/TimeSortKey.h"

#include <QSqlDriver>

#include <sqlite3.h>

namespace tallyburn {

namespace {

// The handle is borrowed: the Qt connection still owns it, so it must not be closed here. The type
// name is checked before the cast because another driver would hand out a different pointer.
sqlite3* handleOf(const QSqlDatabase& database)
{
    if (!database.isValid() || !database.isOpen() || !database.driver())
        return nullptr;
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

bool bind(sqlite3_stmt* statement, int index, const QVariant& value)
{
    // Must come before the switch, as a null QString would otherwise be bound as empty text
    // instead of NULL.
    if (value.isNull())
        return sqlite3_bind_null(statement, index) == SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return sqlite3_bind_int64(statement, index, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble()) == SQLITE_OK;
    default: {
        const QByteArray text = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes; the local array is gone before the
        // statement runs.
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

QVariant storedValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return sqlite3_column_int64(statement, column);
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_BLOB: {
        const void* bytes = sqlite3_column_blob(statement, column);
        return QByteArray(static_cast<const char*>(bytes), sqlite3_column_bytes(statement, column));
    }
    default: {
        // The text is fetched before its length, because the fetch may convert the value and so
        // change the byte count.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
    }
    }
}

} // namespace

bool readViewRows(const QSqlDatabase& database, const QString& sql, const QVariantList& values, bool withTimeKey,
                  ViewRows& rows, QString* error)
{
    sqlite3* db = handleOf(database);
    if (!db) {
        *error = QStringLiteral("the spot database is not open");
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        // A failed prepare leaves the statement null, which sqlite3_finalize accepts.
        sqlite3_finalize(statement);
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        // SQLite numbers parameters from 1, so values[0] goes to the first.
        if (!bind(statement, i + 1, values[i])) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(statement);
            return false;
        }
    }
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        const qint64 rowId = sqlite3_column_int64(statement, 0);
        rows.rowIds.push_back(rowId);
        if (!withTimeKey)
            continue;
        // NULL keeps this key, text is decoded, and a number or blob becomes Irregular.
        qint64 key = timekey::Null;
        const int type = sqlite3_column_type(statement, 1);
        if (type == SQLITE_TEXT) {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
            key = timekey::fromAscii(bytes, sqlite3_column_bytes(statement, 1));
        } else if (type != SQLITE_NULL) {
            key = timekey::Irregular;
        }
        // One key is added per row, so timeKeys and rowIds share their indexes. An irregular time
        // also keeps its stored value, filed under the rowid.
        rows.timeKeys.push_back(key);
        if (key == timekey::Irregular)
            rows.irregularKeys.insert(rowId, storedValue(statement, 1));
    }
    // The loop also ends on an error; its message must be read before finalize.
    if (status != SQLITE_DONE)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return status == SQLITE_DONE;
}

} // namespace tallyburn
