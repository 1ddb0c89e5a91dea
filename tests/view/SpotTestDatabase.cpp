/*
 * Keeps a Spots table in a temporary SQLite file and moves SpotRecord values in and out of it by
 * field number. The constructor opens the file and creates the table, and isOpen() turns true only
 * when every create statement has worked. The connection is held by name and looked up for each
 * use. A record must go through insert() before update(), which finds its row by the rowId that
 * insert() stored.
 */
#include "SpotTestDatabase.h"

#include "spots/SpotSchema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUuid>

namespace tallyburn::test {

// The UUID keeps connection names apart, because addDatabase() replaces a connection that already
// has the name.
SpotTestDatabase::SpotTestDatabase()
    : m_connection(QStringLiteral("spot-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(pathname());
    if (!db.open())
        return;
    QSqlQuery query(db);
    // Test files need no durability; without this every write waits for the disk.
    query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    query.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    for (const QString& statement : spotschema::createStatements())
        if (!query.exec(statement))
            return;
    m_ok = true;
}

SpotTestDatabase::~SpotTestDatabase()
{
    {
        // This handle must be gone before removeDatabase() runs, hence the inner block; Qt warns
        // about a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlDatabase SpotTestDatabase::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

QString SpotTestDatabase::pathname() const
{
    return m_dir.filePath(QStringLiteral("Spots.db"));
}

bool SpotTestDatabase::insert(SpotRecord& record)
{
    QStringList marks;
    for (int i = 0; i < SpotFieldCount; ++i)
        marks << QStringLiteral("?");
    QSqlQuery query(database());
    query.prepare(
        QStringLiteral("INSERT INTO Spots (%1) VALUES (%2)").arg(spotschema::columnList(), marks.join(u',')));
    // Values are bound by position, so this loop must follow the column order of columnList().
    for (int i = 0; i < SpotFieldCount; ++i)
        query.addBindValue(
            spotschema::toStored(static_cast<SpotField>(i), record.values[static_cast<size_t>(i)]));
    if (!query.exec()) {
        qWarning("insert failed: %s", qPrintable(query.lastError().text()));
        return false;
    }
    record.rowId = query.lastInsertId().toLongLong();
    return true;
}

bool SpotTestDatabase::update(const SpotRecord& record)
{
    QStringList sets;
    for (int i = 0; i < SpotFieldCount; ++i)
        sets << QStringLiteral("\"%1\" = ?").arg(QLatin1String(spotFields()[static_cast<size_t>(i)].name));
    QSqlQuery query(database());
    query.prepare(QStringLiteral("UPDATE Spots SET %1 WHERE rowid = ?").arg(sets.join(QStringLiteral(", "))));
    for (int i = 0; i < SpotFieldCount; ++i)
        query.addBindValue(
            spotschema::toStored(static_cast<SpotField>(i), record.values[static_cast<size_t>(i)]));
    // Bound last, because the rowid placeholder stands after all those of the SET list.
    query.addBindValue(record.rowId);
    if (!query.exec()) {
        qWarning("update failed: %s", qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}

QList<qint64> SpotTestDatabase::select(const QString& where, const QVariantList& values)
{
    QList<qint64> ids;
    QSqlQuery query(database());
    if (!query.prepare(QStringLiteral("SELECT rowid FROM Spots WHERE %1 ORDER BY rowid").arg(where))) {
        qWarning("select failed: %s", qPrintable(query.lastError().text()));
        // The single id -1 marks an SQL error, which an empty list would hide as a filter that
        // matches nothing.
        return {-1};
    }
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec()) {
        qWarning("select failed: %s", qPrintable(query.lastError().text()));
        return {-1};
    }
    while (query.next())
        ids << query.value(0).toLongLong();
    return ids;
}

SpotRecord makeRecord(std::initializer_list<std::pair<SpotField, QVariant>> fields)
{
    SpotRecord record;
    for (const auto& [field, value] : fields)
        record.set(field, value);
    return record;
}

QDateTime utc(const QString& isoText)
{
    QDateTime t = QDateTime::fromString(isoText, Qt::ISODate);
    // Changes the zone and keeps the clock reading: 2026-12-21T14:30:00 becomes 14:30 UTC,
    // whatever the local zone is.
    t.setTimeZone(QTimeZone::utc());
    return t;
}

} // namespace tallyburn::test
