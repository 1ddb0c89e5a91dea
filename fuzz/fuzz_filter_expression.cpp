// The filter language against its back ends: whatever text parses must select the same
// entries evaluated in memory as its SQL (bound values only) selects in SQLite, over a small
// table of entries chosen for the edges (case, quotes, nulls, non-ASCII, negative numbers,
// times to the second); and the display model's column set, where it can evaluate the
// filter, must give the rows of the SQL view in the same order.
#include "FuzzSupport.h"

#include "view/FilterExpression.h"
#include "view/SpotColumns.h"
#include "view/SpotTestDatabase.h"
#include "view/ViewRows.h"

#include <optional>
#include <vector>

using namespace tallyburn;
using test::makeRecord;
using test::utc;

namespace {

// Built once and then only queried, so each input meets the same rows. The records stay in memory
// beside the database because a run compares the rowId of these very objects with the ids that SQL
// returns.
struct Table {
    test::SpotTestDatabase database;
    std::vector<SpotRecord> records;

    Table()
    {
        using F = SpotField;
        // The third record holds empty strings and zeros while the last sets no field at all,
        // which keeps "empty" and "null" apart. The % and _ in the notes, and the _ in Q_1, are
        // wildcards to SQL's LIKE but plain characters in a literal comparison. QA1BC and qa1bc
        // differ in case alone.
        records = {
            makeRecord({{F::Callsign, "QA1BC"},
                        {F::DXCCPrefix, "QA"},
                        {F::Frequency, 14025.3},
                        {F::FirstTime, utc("2003-12-31T23:00:00")},
                        {F::LastTime, utc("2003-12-31T23:59:00")},
                        {F::SpotTime, utc("2003-12-31T23:59:30")},
                        {F::Band, "20M"},
                        {F::Mode, "CW"},
                        {F::EU, "Y"},
                        {F::BandProgress, "U"},
                        {F::Index, 1}}),
            makeRecord({{F::Callsign, "qa1bc"},
                        {F::Frequency, 7010.0},
                        {F::LastTime, utc("2004-01-01T00:00:00")},
                        {F::Band, "40M"},
                        {F::Mode, "SSB"},
                        {F::Index, 2}}),
            makeRecord({{F::Callsign, ""}, {F::Band, ""}, {F::Frequency, 0.0}, {F::Index, 0}}),
            makeRecord({{F::Callsign, "O'HARA"}, {F::Frequency, -1.5}, {F::Index, -7}, {F::Notes, "a%b_c"}}),
            makeRecord(
                {{F::Callsign, QString::fromUtf8("QÄ1")}, {F::Band, "70cm"}, {F::Frequency, 432100.25}}),
            makeRecord({{F::Callsign, "Q_1"}, {F::Mode, "?"}, {F::LastTime, utc("2004-01-01T00:00:01")}}),
            makeRecord({}),
        };
        for (SpotRecord& r : records)
            fuzz::require(database.insert(r), "fixture entry inserted");
        // The column set is loaded only after the inserts, since it reads its rows from the
        // database; loaded earlier it would not hold them.
        QString error;
        fuzz::require(columns.load(database.database(), &error), "column set read");
    }

    SpotColumns columns;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzProcess::instance();
    static Table table;
    if (size == 0)
        return 0;
    // The date pattern is part of the input because the parser reads dates by it; the first choice
    // is a null string, meaning no pattern is given.
    static const QString patterns[] = {QString(), QStringLiteral("dd/MM/yyyy"), QStringLiteral("MM/dd/yyyy"),
                                       QStringLiteral("d.M.yyyy")};
    const QString& pattern = patterns[data[0] % 4];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    const FilterExpression filter = FilterExpression::parse(text, pattern);
    // Ids are gathered in the order of insertion. The lists are later compared element by element,
    // so the SQL side has to return the same ids in that order too, not just the same set.
    QList<qint64> inMemory;
    for (const SpotRecord& r : table.records) {
        if (filter.matches(r))
            inMemory << r.rowId;
    }
    const FilterExpression::SqlCondition sql = filter.toSql();
    const QList<qint64> inSql = table.database.select(sql.where, sql.values);
    // Equality alone would not catch both sides selecting the same rows for a refused text, so
    // emptiness is required separately.
    if (!filter.isValid())
        fuzz::require(inMemory.isEmpty() && inSql.isEmpty(), "a refused expression selects nothing");
    fuzz::require(inMemory == inSql, "memory and SQL select the same entries");

    static const SpotField sorts[] = {SpotField::LastTime, SpotField::FirstTime, SpotField::Callsign,
                                      SpotField::SpotTime};
    // Bits 2 and 3 pick the sort while bits 0 and 1 picked the pattern, so all sixteen pairs can
    // occur. Byte 6 gives pattern 6 % 4 = 2 (MM/dd/yyyy) and sort 6 >> 2 = 1 (FirstTime).
    const SpotField sort = sorts[(data[0] >> 2) % 4];
    // An empty optional means the column set cannot evaluate this filter; there is then nothing to
    // compare, and the run passes on the checks above.
    if (const std::optional<ViewRows> held = table.columns.select(filter, sort)) {
        ViewRows view;
        QString error;
        fuzz::require(selectViewRows(table.database.database(), filter, sort, view, &error), "SQL view read");
        fuzz::require(held->rowIds == view.rowIds, "the column set gives the SQL view's rows in its order");
    }
    return 0;
}
