/*
 * Writes and reads log databases for the tests, past the program's own reader. All three entry
 * points pass a lambda to one helper, which opens a connection of a fixed name, runs the lambda
 * and removes the connection again. Because the name is shared, calls must not nest.
 */
#include "LogTestFiles.h"

#include "knowledge/log/AdifBandMode.h"
#include "knowledge/log/LogSchema.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace tallyburn::test {

namespace {

// The result type is whatever the lambda returns, and it starts value-initialised. A file that
// cannot be opened therefore gives false from a bool lambda and an empty list from a list lambda.
template <typename Work> auto withConnection(const QString& pathname, Work work)
{
    const QString name = QStringLiteral("log-test-writer");
    decltype(work(std::declval<QSqlDatabase&>())) result{};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(pathname);
        if (db.open())
            result = work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

bool writeLog(const QString& pathname, const QList<ProgressFixture>& progress, const QList<QsoFixture>& qsos)
{
    return withConnection(pathname, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        for (const QString& statement : logschema::createStatements())
            if (!q.exec(statement))
                return false;
        // Values are bound by position: the prefix, two nulls, the band fields, then the mode
        // families. Short lists are padded with a non-null empty string, because Qt's SQLite
        // driver stores a null QString as NULL. Entries beyond the schema's fields are ignored.
        for (const ProgressFixture& row : progress) {
            if (!q.prepare(logschema::insertProgressStatement()))
                return false;
            q.addBindValue(row.prefix);
            q.addBindValue(QVariant());
            q.addBindValue(QString());
            for (int i = 0; i < logschema::bandFields().size(); ++i)
                q.addBindValue(row.bands.value(i, QStringLiteral("")));
            for (int i = 0; i < logschema::modeFamilyFields().size(); ++i)
                q.addBindValue(row.families.value(i, QStringLiteral("")));
            if (!q.exec())
                return false;
        }
        for (const QsoFixture& qso : qsos) {
            if (!q.prepare(
                    QStringLiteral("INSERT INTO QSOs (Call, Band, Mode, SpotMode) VALUES (?, ?, ?, ?)")))
                return false;
            q.addBindValue(qso.call);
            q.addBindValue(qso.band);
            q.addBindValue(qso.mode);
            q.addBindValue(adif::workedSpotMode(qso.mode));
            if (!q.exec())
                return false;
        }
        return true;
    });
}

bool execOn(const QString& pathname, const QString& sql)
{
    return withConnection(pathname, [&](QSqlDatabase& db) { return QSqlQuery(db).exec(sql); });
}

// A failed query returns the single row "error", so a comparison with an expected empty list does
// not pass by accident.
QStringList queryOn(const QString& pathname, const QString& sql)
{
    return withConnection(pathname, [&](QSqlDatabase& db) {
        QStringList rows;
        QSqlQuery q(db);
        if (!q.exec(sql))
            return QStringList{QStringLiteral("error")};
        while (q.next())
            rows << q.value(0).toString();
        return rows;
    });
}

} // namespace tallyburn::test
