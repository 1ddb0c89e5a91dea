/*
 * Reads one view of the Spots table into parallel vectors of rowids and packed time keys.
 * selectViewRows builds one SELECT from the compiled filter and hands it to readViewRows, which
 * packs each time as its row arrives. When the SQL carries no ORDER BY, sortByTimeKey then orders
 * both vectors in memory. Rows are appended to what the caller passes in, and those read before a
 * failure stay there.
 */
#include "view/ViewRows.h"

#include "common/sqlite/SqliteStatement.h"
#include "view/TimeSortKey.h"

#include <algorithm>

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
    // SQLite numbers its parameters from 1, so values[0] goes to parameter 1.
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
            // A number or other non-text value cannot have the packed shape; a text of the wrong
            // shape becomes Irregular inside fromAscii.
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

namespace {

QString quotedName(SpotField f)
{
    return QLatin1Char('"') + QLatin1String(spotFieldInfo(f).name) + QLatin1Char('"');
}

// Sorts key and rowid as pairs and writes them back, so index i means the same row in both
// vectors. irregularKeys is looked up by rowid and needs no reordering.
void sortByTimeKey(ViewRows& rows)
{
    struct Row {
        qint64 key;
        qint64 rowId;
    };
    std::vector<Row> order(rows.rowIds.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = {rows.timeKeys[i], rows.rowIds[i]};
    const auto& irregular = rows.irregularKeys;
    std::sort(order.begin(), order.end(), [&irregular](const Row& a, const Row& b) {
        // Packed keys and Null compare as plain integers. Once either side is Irregular the stored
        // values decide; for a regular row the lookup yields an empty QVariant, which compare()
        // does not look at.
        if (a.key != timekey::Irregular && b.key != timekey::Irregular) {
            if (a.key != b.key)
                return a.key < b.key;
        } else {
            const int c = timekey::compare(a.key, irregular.value(a.rowId), b.key, irregular.value(b.rowId));
            if (c != 0)
                return c < 0;
        }
        // The same tie rule as the SQL's ", rowid", which also makes the result of the unstable
        // std::sort definite.
        return a.rowId < b.rowId;
    });
    for (size_t i = 0; i < order.size(); ++i) {
        rows.timeKeys[i] = order[i].key;
        rows.rowIds[i] = order[i].rowId;
    }
}

} // namespace

bool selectViewRows(const QSqlDatabase& database, const FilterExpression& filter, SpotField sortField,
                    ViewRows& rows, QString* error)
{
    const FilterExpression::SqlCondition condition = filter.toSql();
    const bool timeKeyed = sortField != SpotField::Callsign;
    // Only LastTime and Callsign have an index to read in order. For the other time orders
    // SQLite would sort the whole view through its temporary store; sorting the packed keys
    // here is several times quicker and gives the same order.
    const bool sortHere = timeKeyed && sortField != SpotField::LastTime;
    const QString order =
        sortHere ? QString() : QStringLiteral(" ORDER BY %1, rowid").arg(quotedName(sortField));
    // The time column must come second, because readViewRows reads it at index 1.
    const QString sql = QStringLiteral("SELECT rowid%3 FROM Spots WHERE %1%2")
                            .arg(condition.where, order,
                                 timeKeyed ? QStringLiteral(", ") + quotedName(sortField) : QString());
    if (!readViewRows(database, sql, condition.values, timeKeyed, rows, error))
        return false;
    if (sortHere)
        sortByTimeKey(rows);
    return true;
}

} // namespace tallyburn
