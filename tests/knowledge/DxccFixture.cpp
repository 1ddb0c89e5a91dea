/*
 * Builds SQLite databases for the DXCC tests from lists of "a|b|c" strings. The writer opens one
 * named connection, creates the schema's tables, feeds each list to a shared insert helper and
 * commits, and a single running flag stops the SQL at the first failure. The small database is one
 * fixed call of that writer, with rows picked so that tests can tell neighbouring prefixes apart.
 */
#include "DxccFixture.h"

#include "knowledge/dxcc/DxccSchema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace tallyburn::test {

namespace {

// Splitting keeps empty parts, so "QF||" would still count as three fields. A row with the wrong
// count ends the run with false and no message, while a failed insert also prints the row.
// QSqlQuery starts again at the first placeholder after exec, which lets one prepared statement
// serve all the rows.
bool insertRows(QSqlDatabase& db, const QString& sql, const QStringList& rows, int fields)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        return false;
    for (const QString& row : rows) {
        const QStringList values = row.split(QLatin1Char('|'));
        if (values.size() != fields)
            return false;
        for (const QString& value : values)
            q.addBindValue(value);
        if (!q.exec()) {
            qWarning() << row << q.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace

bool writeDxccDatabase(const QString& path, const QStringList& prefixes, const QStringList& locations,
                       const QStringList& exactCalls, bool withExactCalls)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        // One transaction covers the tables and the rows. After a failure COMMIT is skipped, and
        // closing the connection makes SQLite drop what was done since BEGIN.
        ok = ok && q.exec(QStringLiteral("BEGIN"));
        // The filter goes by the statement's text, so whatever mentions ExactCall is left out
        // together.
        for (const QString& statement : dxccschema::createStatements())
            if (withExactCalls || !statement.contains(QLatin1String("ExactCall")))
                ok = ok && q.exec(statement);
        ok = ok
             && insertRows(
                 db, QStringLiteral("INSERT INTO Prefix (Prefix, DXCCPrefix, Location) VALUES (?, ?, ?)"),
                 prefixes, 3);
        ok = ok
             && insertRows(db, QStringLiteral("INSERT INTO Location (Location, Continent) VALUES (?, ?)"),
                           locations, 2);
        // The insert is prepared even for an empty list and would fail without the table, so the
        // whole step depends on the flag.
        if (withExactCalls)
            ok = ok
                 && insertRows(db,
                               QStringLiteral(
                                   "INSERT INTO ExactCall (Callsign, DXCCPrefix, Location) VALUES (?, ?, ?)"),
                               exactCalls, 3);
        ok = ok && q.exec(QStringLiteral("COMMIT"));
        db.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery of a connection alive when it is removed, hence the
    // inner block that ends just before.
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    return ok;
}

// Q, QA and QA4 nest but lie in AF, EU and AS, so the answer shows which of them matched. W, AA
// and K share DXCCPrefix K, and Mexico has its continent in lower case.
bool writeSmallDxccDatabase(const QString& path)
{
    return writeDxccDatabase(
        path,
        {
            QStringLiteral("Q|Q|Qland"),
            QStringLiteral("QA|QA|Qaland"),
            QStringLiteral("QA4|QA4|Qaland Four"),
            QStringLiteral("QC|QC|Qcland"),
            QStringLiteral("QC-R|QC-R|Qc Rock"),
            QStringLiteral("QD|QD-|Qd Reef"),
            QStringLiteral("QE|QE-X|Qe Main"),
            QStringLiteral("QE-Y|QE-Y|Qe Yard"),
            QStringLiteral("QF|QF|Nowhere"), // a location the Location table lacks
            QStringLiteral("K|K|United States"),
            QStringLiteral("W|K|United States"),
            QStringLiteral("AA|K|United States"),
            QStringLiteral("KH6|KH6|Hawaii"),
            QStringLiteral("VE|VE|Canada"),
            QStringLiteral("VA|VE|Canada"),
            QStringLiteral("XE|XE|Mexico"),
            QStringLiteral("F|F|France"),
            // Beginnings of real prefixes that are also portable designators.
            QStringLiteral("AM|EA|Spain"),
            QStringLiteral("LH|LA|Norway"),
            QStringLiteral("JO|JA|Japan"),
            // A prefix whose other call areas are no prefix at all.
            QStringLiteral("JD1|JD-O|Ogasawara"),
        },
        {
            QStringLiteral("Qland|AF"),
            QStringLiteral("Qaland|EU"),
            QStringLiteral("Qaland Four|AS"),
            QStringLiteral("Qcland|OC"),
            QStringLiteral("Qc Rock|AS"),
            QStringLiteral("Qd Reef|SA"),
            QStringLiteral("Qe Main|OC"),
            QStringLiteral("Qe Yard|AF"),
            QStringLiteral("United States|NA"),
            QStringLiteral("Hawaii|OC"),
            QStringLiteral("Canada|NA"),
            QStringLiteral("Mexico|na"),
            QStringLiteral("France|EU"),
            QStringLiteral("Spain|EU"),
            QStringLiteral("Norway|EU"),
            QStringLiteral("Japan|AS"),
            QStringLiteral("Ogasawara|AS"),
        },
        {
            QStringLiteral("KH6K|K|United States"), // lives on the mainland with a Hawaiian call
            QStringLiteral("QA7EX/P|F|France"),
        });
}

} // namespace tallyburn::test
