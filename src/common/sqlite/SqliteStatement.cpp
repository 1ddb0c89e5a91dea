#include "common/sqlite/SqliteStatement.h"

#include <QSqlDriver>

#include <sqlite3.h>

namespace tallyburn {

sqlite3* sqliteHandleOf(const QSqlDatabase& database)
{
    if (!database.isValid() || !database.isOpen() || !database.driver())
        return nullptr;
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

bool sqliteInTransaction(sqlite3* db)
{
    return db && sqlite3_get_autocommit(db) == 0;
}

SqliteStatement::~SqliteStatement()
{
    finalize();
}

bool SqliteStatement::prepare(sqlite3* db, const QString& sql)
{
    finalize();
    m_db = db;
    m_failed = false;
    if (!db) {
        m_lastError = QStringLiteral("the database is not open");
        return false;
    }
    const QByteArray text = sql.toUtf8();
    const int status = sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                          &m_statement, nullptr);
    if (status != SQLITE_OK) {
        m_errorCode = status;
        m_lastError = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        return false;
    }
    return true;
}

void SqliteStatement::finalize()
{
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
}

bool SqliteStatement::check(int status)
{
    if (status == SQLITE_OK)
        return true;
    m_failed = true;
    m_errorCode = status;
    m_lastError = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(status));
    return false;
}

bool SqliteStatement::bindNull(int position)
{
    return check(sqlite3_bind_null(m_statement, position));
}

bool SqliteStatement::bindInt64(int position, qint64 value)
{
    return check(sqlite3_bind_int64(m_statement, position, value));
}

bool SqliteStatement::bindDouble(int position, double value)
{
    return check(sqlite3_bind_double(m_statement, position, value));
}

bool SqliteStatement::bindText(int position, const QString& text)
{
    // Stored as UTF-8 like every text the driver writes; the engine converts and copies.
    return check(sqlite3_bind_text16(m_statement, position, text.utf16(), int(text.size() * sizeof(char16_t)),
                                     SQLITE_TRANSIENT));
}

bool SqliteStatement::bindValue(int position, const QVariant& value)
{
    if (value.isNull())
        return bindNull(position);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return bindInt64(position, value.toLongLong());
    case QMetaType::Double:
        return bindDouble(position, value.toDouble());
    default:
        return bindText(position, value.toString());
    }
}

bool SqliteStatement::next()
{
    if (!m_statement) {
        m_failed = true;
        m_lastError = QStringLiteral("the statement is not prepared");
        return false;
    }
    const int status = sqlite3_step(m_statement);
    if (status == SQLITE_ROW)
        return true;
    if (status != SQLITE_DONE)
        check(status);
    return false;
}

bool SqliteStatement::run()
{
    while (next()) {
    }
    return !m_failed;
}

bool SqliteStatement::runOnce()
{
    reset();
    const bool ok = run();
    reset();
    return ok;
}

void SqliteStatement::reset()
{
    if (m_statement) {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    m_failed = false;
    m_errorCode = 0;
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

bool SqliteStatement::isText(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_TEXT;
}

SqliteStatement::Storage SqliteStatement::storage(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return Storage::Integer;
    case SQLITE_FLOAT:
        return Storage::Real;
    case SQLITE_TEXT:
        return Storage::Text;
    case SQLITE_BLOB:
        return Storage::Blob;
    default:
        return Storage::Null;
    }
}

qint64 SqliteStatement::int64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double SqliteStatement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QString SqliteStatement::text(int column) const
{
    int size = 0;
    const char* bytes = utf8(column, &size);
    return bytes ? QString::fromUtf8(bytes, size) : QString();
}

const char* SqliteStatement::utf8(int column, int* size) const
{
    *size = 0;
    if (column < 0 || column >= columnCount())
        return nullptr;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    *size = bytes ? sqlite3_column_bytes(m_statement, column) : 0;
    return bytes;
}

QVariant SqliteStatement::value(int column) const
{
    if (column < 0 || column >= columnCount())
        return QVariant();
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return sqlite3_column_int64(m_statement, column);
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, column);
    case SQLITE_BLOB: {
        const void* bytes = sqlite3_column_blob(m_statement, column);
        return QByteArray(static_cast<const char*>(bytes), sqlite3_column_bytes(m_statement, column));
    }
    default:
        return text(column);
    }
}

qint64 SqliteStatement::changes() const
{
    return m_db ? sqlite3_changes64(m_db) : 0;
}

qint64 SqliteStatement::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

} // namespace tallyburn
