/*
 * Fills an SQLite file with DXCC entities, prefix and exact-callsign keys, and locations, all
 * inside one transaction. The public write opens a connection of its own and hands it to
 * writeRows, which creates the tables, inserts the rows table by table and commits. The first
 * statement that fails ends the run: its error text goes back through the optional error pointer,
 * and write rolls back.
 */
#include "knowledge/dxcc/DxccDatabaseWriter.h"

#include "knowledge/dxcc/DxccSchema.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <tuple>

namespace tallyburn {

namespace {

// Qt keeps connections in a process-wide registry by name, and adding a name again replaces the
// earlier connection. The atomic counter gives concurrent writers different names; the first call
// fetches 0 and yields "tallyburn-dxcc-writer-1".
QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("tallyburn-dxcc-writer-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// An absent number becomes a null of integer type, which is stored as SQL NULL and so stays
// distinct from a real 0.
QVariant optionalNumber(const std::optional<int>& value)
{
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Int));
}

bool writeRows(QSqlDatabase& db, const DxccContent& content, QString* error)
{
    QSqlQuery q(db);
    // Takes the query as a parameter because each QSqlQuery holds its own last error. It returns
    // false so that a caller can report and leave in one statement.
    const auto failed = [&](const QSqlQuery& query, const QString& what) {
        if (error)
            *error = what + QStringLiteral(": ") + query.lastError().text();
        return false;
    };
    // The journal mode has to be set before BEGIN, as SQLite does not switch into or out of WAL
    // inside a transaction.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) || !q.exec(QStringLiteral("BEGIN")))
        return failed(q, QStringLiteral("cannot start the database"));
    for (const QString& statement : dxccschema::createStatements())
        if (!q.exec(statement))
            return failed(q, QStringLiteral("cannot create the tables"));

    QSqlQuery entity(db);
    if (!entity.prepare(
            QStringLiteral("INSERT INTO DXCC (DXCCPrefix, Entity, EntityNumber, Continent, CQZone, ITUZone,"
                           " Latitude, Longitude, UTCOffset) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")))
        return failed(entity, QStringLiteral("cannot prepare table DXCC"));
    for (const DxccContent::Entity& row : content.entities) {
        // Values bind by position, so this order must match the column list above. After exec the
        // next addBindValue starts again at the first placeholder.
        entity.addBindValue(row.dxccPrefix);
        entity.addBindValue(row.name);
        entity.addBindValue(optionalNumber(row.number));
        entity.addBindValue(row.continent);
        entity.addBindValue(row.cqZone);
        entity.addBindValue(row.ituZone);
        entity.addBindValue(row.latitude);
        entity.addBindValue(row.longitude);
        entity.addBindValue(row.utcOffset);
        if (!entity.exec())
            return failed(entity, QStringLiteral("cannot store entity %1").arg(row.dxccPrefix));
    }

    // Both key tables have the same layout apart from the key column. Identifiers cannot be bound
    // as values, so they are put into the text: the second round prepares "INSERT INTO ExactCall
    // (Callsign, DXCCPrefix, ...". The tuples hold pointers to avoid copying the row lists.
    for (const auto& [table, column, rows] :
         {std::tuple{QStringLiteral("Prefix"), QStringLiteral("Prefix"), &content.prefixes},
          std::tuple{QStringLiteral("ExactCall"), QStringLiteral("Callsign"), &content.exactCalls}}) {
        QSqlQuery key(db);
        if (!key.prepare(
                QStringLiteral(
                    "INSERT INTO %1 (%2, DXCCPrefix, Location, CQZone, ITUZone) VALUES (?, ?, ?, ?, ?)")
                    .arg(table, column)))
            return failed(key, QStringLiteral("cannot prepare table ") + table);
        for (const DxccContent::Key& row : *rows) {
            key.addBindValue(row.key);
            key.addBindValue(row.dxccPrefix);
            key.addBindValue(row.location);
            key.addBindValue(row.cqZone);
            key.addBindValue(row.ituZone);
            if (!key.exec())
                return failed(key, QStringLiteral("cannot store %1 %2").arg(column, row.key));
        }
    }

    QSqlQuery location(db);
    if (!location.prepare(
            QStringLiteral("INSERT INTO Location (Location, Continent, Latitude, Longitude, UTCOffset)"
                           " VALUES (?, ?, ?, ?, ?)")))
        return failed(location, QStringLiteral("cannot prepare table Location"));
    for (const DxccContent::Location& row : content.locations) {
        location.addBindValue(row.name);
        location.addBindValue(row.continent);
        location.addBindValue(row.latitude);
        location.addBindValue(row.longitude);
        location.addBindValue(row.utcOffset);
        if (!location.exec())
            return failed(location, QStringLiteral("cannot store location %1").arg(row.name));
    }
    if (!q.exec(QStringLiteral("COMMIT")))
        return failed(q, QStringLiteral("cannot commit"));
    return true;
}

} // namespace

bool DxccDatabaseWriter::write(const DxccContent& content, const QString& pathname, QString* error)
{
    const QString name = nextConnectionName();
    bool ok = false;
    {
        // The inner block destroys this handle before removeDatabase runs; Qt warns that a
        // connection is still in use if handles or queries on it remain.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(pathname);
        if (!db.open()) {
            if (error)
                *error = QStringLiteral("cannot create %1: %2").arg(pathname, db.lastError().text());
        } else {
            ok = writeRows(db, content, error);
            // The rollback runs on a separate query and its result is ignored, so the reason
            // already stored in error is kept.
            if (!ok)
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace tallyburn
