#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tallyburn {

// The engine's handle behind a Qt connection, null when the connection is not an open
// SQLite one. The driver keeps owning it.
sqlite3* sqliteHandleOf(const QSqlDatabase& database);

// Whether a transaction is open on the connection. The engine may end one by itself when a
// write fails (a full disk, an I/O error), and the next statement then commits on its own.
bool sqliteInTransaction(sqlite3* db);

// One prepared statement, used straight on the engine. The hot paths (every spot's search,
// fetch and write, the log and DXCC lookups) run thousands of times a second; the driver's
// generic result set rebuilds a field description per execution and converts every column
// of every row, which costs several times the search itself. Finalise (destroy or
// finalize()) before the connection closes.
class SqliteStatement {
public:
    SqliteStatement() = default;
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Prepared once and kept: false with lastError() set when the text does not compile.
    bool prepare(sqlite3* db, const QString& sql);
    void finalize();
    bool isPrepared() const { return m_statement != nullptr; }

    // Positions count from 1, as the engine does. A text is turned into UTF-8 in a buffer the
    // statement keeps for that position, which the engine reads in place: the caller's string
    // may go at once, and a statement run for every spot allocates nothing once its buffers
    // have grown.
    bool bindNull(int position);
    bool bindInt64(int position, qint64 value);
    bool bindDouble(int position, double value);
    bool bindText(int position, QStringView text);
    // Bytes already in UTF-8, copied into the position's buffer as they are.
    bool bindUtf8(int position, const char* bytes, qsizetype size);
    // Null, whole numbers and booleans, doubles; everything else as its text.
    bool bindValue(int position, const QVariant& value);

    // true while there is a row; false when done or on error (failed() tells which).
    bool next();
    // Runs a statement that returns no rows to its end; false on error.
    bool run();
    // From the start to the end and back to the start, for statements without values
    // (BEGIN, COMMIT, ...); false on error, with lastError() still telling why.
    bool runOnce();
    bool failed() const { return m_failed; }
    // Back to the start with every binding cleared; also lets go of any read it held.
    void reset();

    int columnCount() const;
    // The engine's storage class of a column in the current row.
    enum class StoredType { Integer, Float, Text, Blob, Null };
    StoredType columnType(int column) const;
    bool isNull(int column) const;
    bool isText(int column) const;
    // The storage class of the column's value in the current row.
    enum class Storage { Null, Integer, Real, Text, Blob };
    Storage storage(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // The stored value as the Qt driver would give it: null, qint64, double, QString or
    // QByteArray; null for a column the statement does not have.
    QVariant value(int column) const;
    // The stored bytes of a text column (UTF-8), valid until the next step or reset.
    const char* utf8(int column, int* size) const;

    // Rows changed by the last run of an INSERT, UPDATE or DELETE on this connection.
    qint64 changes() const;
    qint64 lastInsertRowId() const;
    QString lastError() const { return m_lastError; }
    // The engine's result code of the last failure, 0 when none.
    int errorCode() const { return m_errorCode; }

private:
    bool check(int status);
    // The buffer of a position, emptied, with room for `size` bytes; null for a position the
    // statement does not have.
    QByteArray* textBuffer(int position, qsizetype size);
    bool bindBuffer(int position, const QByteArray& buffer);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    bool m_failed = false;
    int m_errorCode = 0;
    QString m_lastError;
    std::vector<QByteArray> m_texts; // by position - 1
};

} // namespace tallyburn
