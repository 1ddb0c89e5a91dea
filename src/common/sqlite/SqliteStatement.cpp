/*
 * Runs SQL straight on the SQLite engine behind a Qt connection. A statement is prepared once,
 * then used in rounds: reset, bind the positions, step with next() or run(), and read columns
 * while next() has returned true. Texts are bound by pointer into buffers kept for each position,
 * so those buffers must outlive the run. Binding and stepping pass engine errors to check(), which
 * records a flag, a code and a message; the flag lasts until reset() or another prepare(), so a
 * failed bind also makes run() return false.
 */
#include "common/sqlite/SqliteStatement.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <array>
#include <cstring>

namespace tallyburn {

sqlite3* sqliteHandleOf(const QSqlDatabase& database)
{
    if (!database.isValid() || !database.isOpen() || !database.driver())
        return nullptr;
    const QVariant handle = database.driver()->handle();
    // Other drivers hand out handles of other types, so the type name is checked before the cast
    // below.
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
    // An instance can be prepared again: the old statement is released first, while m_texts keeps
    // its grown buffers.
    finalize();
    m_db = db;
    m_failed = false;
    if (!db) {
        m_lastError = QStringLiteral("the database is not open");
        return false;
    }
    const QByteArray text = sql.toUtf8();
    // The persistent flag tells the engine that the statement will be kept for long. With a null
    // tail pointer, just the first statement of the text is compiled.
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
    // sqlite3_errmsg() describes the connection's latest call, so it is read here, before another
    // call replaces it.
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

// Growing m_texts moves the byte arrays but not their heap bytes, so texts already bound stay
// readable. The returned pointer itself holds just until a higher position makes the vector grow.
QByteArray* SqliteStatement::textBuffer(int position, qsizetype size)
{
    if (!m_statement || position < 1 || position > sqlite3_bind_parameter_count(m_statement))
        return nullptr;
    if (m_texts.size() < size_t(position))
        m_texts.resize(size_t(position));
    QByteArray& buffer = m_texts[size_t(position - 1)];
    // Shrinking keeps the capacity, so a buffer that has grown once is reused as it is.
    buffer.resize(size);
    return &buffer;
}

bool SqliteStatement::bindBuffer(int position, const QByteArray& buffer)
{
    // The buffer stays untouched until this position is bound again or the statement goes,
    // which is what the engine needs to read it in place.
    return check(
        sqlite3_bind_text(m_statement, position, buffer.constData(), int(buffer.size()), SQLITE_STATIC));
}

// A UTF-16 unit needs at most three bytes in UTF-8, so three times the size is reserved and cut to
// the written length at the end. A null view is bound as an empty text, not as NULL.
bool SqliteStatement::bindText(int position, QStringView text)
{
    // Stored as UTF-8 like every text the driver writes.
    QByteArray* buffer = textBuffer(position, text.size() * 3);
    if (!buffer) // the engine's own answer: no statement, or no such position
        return check(sqlite3_bind_null(m_statement, position));
    char* out = buffer->data();
    char* const start = out;
    const char16_t* in = text.utf16();
    const char16_t* const end = in + text.size();
    while (in != end) {
        char32_t c = *in++;
        if (c < 0x80) {
            *out++ = char(c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && in != end && QChar::isLowSurrogate(*in)) {
            c = QChar::surrogateToUcs4(char16_t(c), *in++);
        } else if (QChar::isSurrogate(c)) {
            c = QChar::ReplacementCharacter; // as Qt writes a lone surrogate
        }
        // The first byte carries the length mark, and the line after the branches writes the last
        // six bits. U+00E9 becomes C3 A9; the pair D83D DE00, joined above to U+1F600, becomes F0
        // 9F 98 80.
        if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
        } else {
            // Two UTF-16 units became four bytes: within the three a unit that was reserved.
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
        }
        *out++ = char(0x80 | (c & 0x3F));
    }
    buffer->resize(out - start);
    return bindBuffer(position, *buffer);
}

bool SqliteStatement::bindUtf8(int position, const char* bytes, qsizetype size)
{
    QByteArray* buffer = textBuffer(position, size);
    if (!buffer)
        return check(sqlite3_bind_null(m_statement, position));
    // An empty input may come with a null pointer, which memcpy must not be given.
    if (size > 0)
        memcpy(buffer->data(), bytes, size_t(size));
    return bindBuffer(position, *buffer);
}

bool SqliteStatement::bindValue(int position, const QVariant& value)
{
    if (value.isNull())
        return bindNull(position);
    // Types not listed, such as quint64, are bound as text; a bool becomes 0 or 1.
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
    // The result is saved before this, since reset() clears the failed flag and the code; the
    // message survives.
    reset();
    return ok;
}

void SqliteStatement::reset()
{
    if (m_statement) {
        // Returns the last step's error once more, which next() has already recorded, so the
        // result is ignored.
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

SqliteStatement::StoredType SqliteStatement::columnType(int column) const
{
    // Ask for the type before text() or utf8() reads the column: once the engine has converted a
    // value, its reported type is undefined.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return StoredType::Integer;
    case SQLITE_FLOAT:
        return StoredType::Float;
    case SQLITE_TEXT:
        return StoredType::Text;
    case SQLITE_BLOB:
        return StoredType::Blob;
    default:
        return StoredType::Null;
    }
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
    // The engine converts other types: a text "12abc" gives 12, and NULL gives 0, so isNull() must
    // tell those apart.
    return sqlite3_column_int64(m_statement, column);
}

double SqliteStatement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

namespace {

// One shared string for each ASCII character: most fields of a spot entry hold one letter
// ("Y", "N", a progress mark), and a fetch would otherwise allocate a string for each.
const QString& asciiCharacter(char c)
{
    // Built once, at the first call; the strings handed out share its data. The index must be
    // below 128, which text() checks.
    static const std::array<QString, 128> characters = [] {
        std::array<QString, 128> made;
        for (int i = 0; i < 128; ++i)
            made[size_t(i)] = QString(QChar(char16_t(i)));
        return made;
    }();
    return characters[size_t(c)];
}

} // namespace

QString SqliteStatement::text(int column) const
{
    int size = 0;
    const char* bytes = utf8(column, &size);
    // utf8() sets the size to 0 when it returns null, so a size of 1 means that there is a byte to
    // read.
    if (size == 1 && static_cast<unsigned char>(bytes[0]) < 0x80)
        return asciiCharacter(bytes[0]);
    return bytes ? QString::fromUtf8(bytes, size) : QString();
}

const char* SqliteStatement::utf8(int column, int* size) const
{
    *size = 0;
    if (column < 0 || column >= columnCount())
        return nullptr;
    // The text is fetched before its size: this call may convert the value to UTF-8, and
    // sqlite3_column_bytes() then counts the converted bytes.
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
        // Copied, because the engine's bytes are gone after the next step. A zero-length blob
        // comes as a null pointer and gives an empty array.
        return QByteArray(static_cast<const char*>(bytes), sqlite3_column_bytes(m_statement, column));
    }
    default:
        return text(column);
    }
}

qint64 SqliteStatement::changes() const
{
    // The count belongs to the connection, not to this statement, so read it before another
    // statement writes there.
    return m_db ? sqlite3_changes64(m_db) : 0;
}

qint64 SqliteStatement::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

} // namespace tallyburn
