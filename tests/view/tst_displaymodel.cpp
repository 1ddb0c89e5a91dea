/*
 * Checks that a table model of stored spots keeps the right rows in the right order while entries
 * are added and changed. The usual path is to write a record to a test database, tell the model
 * through onEntryAdded or onEntryChanged, and compare its row ids with those of a second model,
 * the oracle, which reads the same database afresh. The write has to come before the notice, since
 * the oracle sees only what is stored. Random but repeatable streams of entries drive most
 * comparisons, one notice at a time or in passes between beginBatch and endBatch. Other tests
 * follow the model's signals alone, or check roles, refused filters, reads beyond the cache and
 * lookups by id.
 */
#include "SpotTestDatabase.h"
#include "support/TestSupport.h"

#include "common/ErrorLog.h"
#include "spots/SpotSchema.h"
#include "support/ManualClock.h"
#include "view/DisplayModel.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>

using namespace tallyburn;
using tallyburn::test::makeRecord;
using tallyburn::test::utc;

namespace {

// Comparing these lists shows a missing, an extra or a misplaced row at once. Stale contents do
// not show here, so the tests compare records separately.
std::vector<qint64> rowIdsOf(const DisplayModel& model)
{
    std::vector<qint64> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.push_back(model.rowIdAt(row));
    return ids;
}

// Notes serves as a name for each record here, which keeps the expected orders readable.
QStringList notesOf(const DisplayModel& model)
{
    QStringList notes;
    for (int row = 0; row < model.rowCount(); ++row)
        notes << model.data(model.index(row, int(SpotField::Notes))).toString();
    return notes;
}

// A random stream of spots: few callsigns in several spellings and times on few minutes,
// so that ties, case-equal callsigns and nulls are common.
class SpotStream {
public:
    // The seed fixes the whole stream: the same calls in the same order give the same entries
    // again.
    explicit SpotStream(quint32 seed) : m_random(seed) {}

    // The record has no row id of its own yet. The callers insert it into the database before they
    // use its rowId.
    SpotRecord newEntry()
    {
        SpotRecord r;
        r.set(SpotField::Callsign, pick(callsigns()));
        r.set(SpotField::Band, pick(bands()));
        const QVariant first = time();
        r.set(SpotField::FirstTime, first);
        // In about 5 of 100 entries LastTime is missing. Otherwise it equals FirstTime, as for an
        // entry reported once.
        r.set(SpotField::LastTime, chance(5) ? QVariant() : first);
        r.set(SpotField::SpotTime, time());
        // The counter makes Notes unique within a stream, so two entries equal in every other
        // field can still be told apart.
        r.set(SpotField::Notes, QStringLiteral("n%1").arg(++m_count));
        setArea(r);
        return r;
    }

    // Another report folded into the entry, or a re-annotation.
    void change(SpotRecord& r)
    {
        // LastTime and SpotTime are drawn anew on every call and may go back as well as forward,
        // so a row can move either way or stay.
        r.set(SpotField::LastTime, chance(5) ? QVariant() : time());
        r.set(SpotField::SpotTime, time());
        // Areas are only ever added and never cleared. Under an area filter a change can therefore
        // bring an entry into the view but not take it out; the band, callsign and time filters
        // cover leaving.
        if (chance(30))
            setArea(r);
        if (chance(20))
            r.set(SpotField::Band, pick(bands()));
        if (chance(10))
            r.set(SpotField::Callsign, pick(callsigns()));
        if (chance(10))
            r.set(SpotField::FirstTime, time());
    }

    // bounded(100) gives 0 to 99, so chance(5) holds for the five values 0 to 4.
    bool chance(int percent) { return int(m_random.bounded(100)) < percent; }
    // Gives 0 to n - 1, and n has to be above zero. The tests pick from entries only after the
    // first 40 are in.
    int below(int n) { return int(m_random.bounded(n)); }

private:
    static const QStringList& callsigns()
    {
        // In ASCII "[" and "_" lie between the capitals and the small letters, so their place
        // depends on which way case is folded. QÄ1 and qä1 are equal only to a comparison that
        // folds more than ASCII, which SQLite's NOCASE does not do.
        static const QStringList list{
            "QA1BC", "qa1bc", "QB2XY", "Q_1", "[Q]", QString::fromUtf8("QÄ1"), QString::fromUtf8("qä1"),
            "ZZ9ZZ", "a1",    "A1"};
        return list;
    }
    static const QStringList& bands()
    {
        // "15m" is in small letters while the filters below ask for '15M'. The null string at the
        // end becomes a missing band.
        static const QStringList list{"20M", "15m", "40M", "?", QString()};
        return list;
    }
    QVariant pick(const QStringList& list)
    {
        const QString value = list.at(below(int(list.size())));
        // A null string is turned into a null QVariant, so the field counts as missing and not as
        // empty text.
        return value.isNull() ? QVariant() : QVariant(value);
    }
    // 90 whole minutes, from 00:00 to 01:29. With 40 entries and more, equal times are frequent
    // and the order has to be settled by the tie rule.
    QVariant time() { return utc("2004-01-01T00:00:00").addSecs(60 * below(90)); }
    void setArea(SpotRecord& r)
    {
        static const SpotField areas[] = {SpotField::UN, SpotField::NAE, SpotField::EU, SpotField::AS};
        r.set(areas[below(4)], QStringLiteral("Y"));
    }

    QRandomGenerator m_random;
    int m_count = 0;
};

// What a view knows of the rows: only what the model's signals told it, each row read when
// it was inserted or reported changed.
class RowsAsAViewSeesThem {
public:
    // The lambdas capture this while the model is their context object, so the connections last as
    // long as the model does. The object must stay alive while the model can still emit, and a
    // copy of it would not follow along.
    explicit RowsAsAViewSeesThem(const DisplayModel& model) : m_model(model)
    {
        QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [this] { readAll(); });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                         [this](const QModelIndex&, int first, int last) {
                             // Rows go in from first upwards, so each insertion point exists by
                             // the time it is used. The model must already give out the new rows
                             // when it emits the signal.
                             for (int row = first; row <= last; ++row)
                                 m_rows.insert(m_rows.begin() + row, read(row));
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
                         [this](const QModelIndex&, int first, int last) {
                             // last is inclusive in Qt's signal, while erase wants the position
                             // after it.
                             m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, &model,
                         [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                             std::vector<SpotRecord> moved(m_rows.begin() + first, m_rows.begin() + last + 1);
                             m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
                             // Qt gives the target as a row number from before the move. Moving
                             // down, the removed rows no longer count: rows 2 to 3 moved to 6 go
                             // in at 4. Moving up, the target stays as it is.
                             const int at = to > last ? to - (last - first + 1) : to;
                             m_rows.insert(m_rows.begin() + at, moved.begin(), moved.end());
                         });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                         [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                             // The columns are ignored and the whole row is read again. A row that
                             // changed without being reported keeps its old contents here, and
                             // that is what the test looks for.
                             for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                                 m_rows[size_t(row)] = read(row);
                         });
        readAll();
    }
    const std::vector<SpotRecord>& rows() const { return m_rows; }

private:
    // A row that cannot be read becomes an empty record, which then shows up as a difference
    // instead of stopping the reader.
    SpotRecord read(int row) const { return m_model.recordAt(row).value_or(SpotRecord()); }
    void readAll()
    {
        m_rows.clear();
        for (int row = 0; row < m_model.rowCount(); ++row)
            m_rows.push_back(read(row));
    }

    const DisplayModel& m_model;
    std::vector<SpotRecord> m_rows;
};

// Three terms that are always true: no entry is filtered out.
const QString allBoxes = QStringLiteral("TRUE AND TRUE AND TRUE");

} // namespace

class DisplayModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requeryOrder_data();
    void requeryOrder();
    void incrementalEqualsRequery_data();
    void incrementalEqualsRequery();
    // Uses the same 20 rows of filter and sort field, so both ways of delivering notices are held
    // to the same cases.
    void batchedPassesEqualRequery_data() { incrementalEqualsRequery_data(); }
    void batchedPassesEqualRequery();
    void passOfNewEntriesIsOneInsertion();
    void viewsHearOfEveryChange_data() { incrementalEqualsRequery_data(); }
    void viewsHearOfEveryChange();
    void changesInPlaceOfAPassAreOneNoticePerRun();
    void oddStoredTimes_data();
    void oddStoredTimes();
    void rolesAndHeaders();
    void currentRow_data();
    void currentRow();
    void refusedFilterKeepsTheView();
    void readsPastTheCache();
    void recordsOfKeepsTheOrderAskedAndLeavesOutGoneEntries();
};

void DisplayModelTest::requeryOrder_data()
{
    QTest::addColumn<int>("sort");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    // e has no LastTime and comes first. b and d share 11:00, a and c share 12:00, and each pair
    // stays in the order in which it was inserted.
    QTest::newRow("last time, nulls first, ties by creation")
        << int(SpotField::LastTime) << allBoxes << QStringList{"e", "b", "d", "a", "c"};
    QTest::newRow("first time") << int(SpotField::FirstTime) << allBoxes
                                << QStringList{"c", "a", "b", "d", "e"};
    // "qa1" and "QA1" count as equal, so b stays before e because it was inserted first. Comparing
    // by character code would put e first.
    QTest::newRow("callsign without case")
        << int(SpotField::Callsign) << allBoxes << QStringList{"b", "e", "a", "d", "c"};
    // d and e both lack a SpotTime and lead in order of creation.
    QTest::newRow("spot time") << int(SpotField::SpotTime) << allBoxes
                               << QStringList{"d", "e", "c", "b", "a"};
    // '20M' also lets through a, whose band is stored as "20m". c has another band and e has none,
    // so both are left out.
    QTest::newRow("filtered by band")
        << int(SpotField::Callsign) << "((BAND = '20M')) AND TRUE AND TRUE" << QStringList{"b", "a", "d"};
    QTest::newRow("nothing passes") << int(SpotField::LastTime) << "FALSE AND TRUE AND TRUE" << QStringList{};
}

void DisplayModelTest::requeryOrder()
{
    QFETCH(int, sort);
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    test::SpotTestDatabase db;
    QVERIFY(db.isOpen());
    using F = SpotField;
    std::vector<SpotRecord> records{
        makeRecord({{F::Notes, "a"},
                    {F::Callsign, "QB2"},
                    {F::Band, "20m"},
                    {F::FirstTime, utc("2004-01-01T10:00:00")},
                    {F::LastTime, utc("2004-01-01T12:00:00")},
                    {F::SpotTime, utc("2004-01-02T00:00:00")}}),
        makeRecord({{F::Notes, "b"},
                    {F::Callsign, "qa1"},
                    {F::Band, "20M"},
                    {F::FirstTime, utc("2004-01-01T11:00:00")},
                    {F::LastTime, utc("2004-01-01T11:00:00")},
                    {F::SpotTime, utc("2004-01-01T00:00:00")}}),
        makeRecord({{F::Notes, "c"},
                    {F::Callsign, "qc3"},
                    {F::Band, "40M"},
                    {F::LastTime, utc("2004-01-01T12:00:00")},
                    {F::SpotTime, utc("2003-12-31T00:00:00")}}),
        makeRecord({{F::Notes, "d"},
                    {F::Callsign, "QB2"},
                    {F::Band, "20M"},
                    {F::FirstTime, utc("2004-01-01T11:00:00")},
                    {F::LastTime, utc("2004-01-01T11:00:00")}}),
        makeRecord({{F::Notes, "e"}, {F::Callsign, "QA1"}, {F::FirstTime, utc("2004-01-02T00:00:00")}}),
    };
    // The order of insertion is the order of creation that settles ties.
    for (SpotRecord& r : records)
        QVERIFY(db.insert(r));
    DisplayModel model(db.database());
    // Qt's tester listens to the model's signals and fails the test when rows, indexes or notices
    // contradict each other.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy requeried(&model, &DisplayModel::requeried);
    QVERIFY(model.setSortField(SpotField(sort)));
    QVERIFY(model.applyFilter(filter));
    // Setting the sort field and applying the filter must together announce one requery, not one
    // for each call.
    QCOMPARE(requeried.count(), 1);
    QCOMPARE(notesOf(model), expected);
}

void DisplayModelTest::incrementalEqualsRequery_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("sort");
    // Apart from the first, each filter depends on fields that the stream changes, so entries can
    // enter the view while the test runs.
    const QList<QPair<const char*, QString>> filters{
        {"all", allBoxes},
        {"band", "((BAND = '20M') OR (BAND = '15M')) AND TRUE AND TRUE"},
        {"origin", "TRUE AND TRUE AND ((EU = 'Y') OR (NAE = 'Y'))"},
        {"callsign", "(Callsign = 'qa1bc') AND TRUE AND TRUE AND TRUE"},
        {"time", "(LastTime > #2004-01-01 00:30#) AND TRUE AND TRUE AND TRUE"},
    };
    const QList<QPair<const char*, SpotField>> sorts{{"LastTime", SpotField::LastTime},
                                                     {"FirstTime", SpotField::FirstTime},
                                                     {"Callsign", SpotField::Callsign},
                                                     {"SpotTime", SpotField::SpotTime}};
    // Each of the 5 filters meets each of the 4 sort fields, which gives 20 rows. The row's name
    // also seeds the random stream.
    for (const auto& [filterName, filter] : filters)
        for (const auto& [sortName, sort] : sorts)
            QTest::addRow("%s by %s", filterName, sortName) << filter << int(sort);
}

// After every single notice the model, which only hears of that one entry, must show the same rows
// as an oracle that reads everything again.
void DisplayModelTest::incrementalEqualsRequery()
{
    QFETCH(QString, filter);
    QFETCH(int, sort);
    test::SpotTestDatabase db;
    QVERIFY(db.isOpen());
    // A fixed seed per row keeps failures reproducible; TALLYBURN_TEST_SEED explores others.
    const quint32 seed = quint32(qHash(QByteArray(QTest::currentDataTag())))
                         ^ quint32(qEnvironmentVariableIntValue("TALLYBURN_TEST_SEED"));
    SpotStream stream(seed);
    std::vector<SpotRecord> entries;
    for (int i = 0; i < 40; ++i) {
        // entries mirrors the table. It goes to insert as the kept element, not as a copy, so the
        // row id is at hand for later updates.
        entries.push_back(stream.newEntry());
        QVERIFY(db.insert(entries.back()));
    }

    DisplayModel model(db.database());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(model.setSortField(SpotField(sort)));
    QVERIFY(model.applyFilter(filter));
    // The spies start after the first load, so that its signals are not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);

    // The oracle gets no notices. It has the same filter and sort field and is brought up to date
    // by requery alone.
    DisplayModel oracle(db.database());
    QVERIFY(oracle.setSortField(SpotField(sort)));
    QVERIFY(oracle.setFilterExpression(filter));

    for (int step = 0; step < 250; ++step) {
        if (stream.chance(40)) {
            entries.push_back(stream.newEntry());
            QVERIFY(db.insert(entries.back()));
            model.onEntryAdded(entries.back());
        } else {
            // A reference into the vector is valid only until the next push_back, which comes in a
            // later step at the earliest.
            SpotRecord& entry = entries[size_t(stream.below(int(entries.size())))];
            // The copy has to be taken before the change, because the notice carries the old and
            // the new state.
            const SpotRecord before = entry;
            // In about 5 of 100 changes nothing differs, and a notice with equal states must leave
            // the view right too.
            if (!stream.chance(5))
                stream.change(entry);
            QVERIFY(db.update(entry));
            model.onEntryChanged(before, entry);
        }
        QVERIFY(oracle.requery());
        // Checked after every step, so that a failure names the first step that went wrong
        // together with the seed.
        if (rowIdsOf(model) != rowIdsOf(oracle))
            QFAIL(qPrintable(QStringLiteral("views differ after step %1 (seed %2)").arg(step).arg(seed)));
    }
    // A model that simply reloaded on each notice would pass the comparison as well. No reset
    // means the rows were adjusted in place.
    QCOMPARE(resets.count(), 0);
    // Every change sets a new SpotTime, so that order must have moved rows in place.
    if (SpotField(sort) == SpotField::SpotTime && model.rowCount() > 2)
        QVERIFY(moves.count() > 0);
    // Equal ids do not prove equal contents, so the records are compared as well, once at the end.
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(model.recordAt(row), oracle.recordAt(row));
}

// The same comparison, with the notices collected in passes: the views need to agree only after
// endBatch.
void DisplayModelTest::batchedPassesEqualRequery()
{
    QFETCH(QString, filter);
    QFETCH(int, sort);
    test::SpotTestDatabase db;
    QVERIFY(db.isOpen());
    // The variable reads as 0 when it is not set, and XOR with 0 leaves the hash of the row's
    // name. The formula is that of the test before, so both begin with the same 40 entries.
    const quint32 seed = quint32(qHash(QByteArray(QTest::currentDataTag())))
                         ^ quint32(qEnvironmentVariableIntValue("TALLYBURN_TEST_SEED"));
    SpotStream stream(seed);
    std::vector<SpotRecord> entries;
    for (int i = 0; i < 40; ++i) {
        entries.push_back(stream.newEntry());
        QVERIFY(db.insert(entries.back()));
    }

    DisplayModel model(db.database());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(model.setSortField(SpotField(sort)));
    QVERIFY(model.applyFilter(filter));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    DisplayModel oracle(db.database());
    QVERIFY(oracle.setSortField(SpotField(sort)));
    QVERIFY(oracle.setFilterExpression(filter));

    // Passes of a few to many notices, mostly new entries, some changes among them.
    for (int pass = 0; pass < 30; ++pass) {
        model.beginBatch();
        // Between 1 and 40 notices, so the shortest possible pass is covered too.
        const int notices = 1 + stream.below(40);
        for (int i = 0; i < notices; ++i) {
            if (stream.chance(80)) {
                entries.push_back(stream.newEntry());
                QVERIFY(db.insert(entries.back()));
                model.onEntryAdded(entries.back());
            } else {
                // The choice includes entries added earlier in the same pass, so the model may
                // hear of a change to a row it has not yet announced, and of several changes to
                // one entry.
                SpotRecord& entry = entries[size_t(stream.below(int(entries.size())))];
                const SpotRecord before = entry;
                stream.change(entry);
                QVERIFY(db.update(entry));
                model.onEntryChanged(before, entry);
            }
        }
        model.endBatch();
        // The oracle is asked only after the pass has ended, when the model has taken in
        // everything that is stored.
        QVERIFY(oracle.requery());
        if (rowIdsOf(model) != rowIdsOf(oracle))
            QFAIL(qPrintable(QStringLiteral("views differ after pass %1 (seed %2)").arg(pass).arg(seed)));
    }
    QCOMPARE(resets.count(), 0);
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(model.recordAt(row), oracle.recordAt(row));
}

void DisplayModelTest::passOfNewEntriesIsOneInsertion()
{
    test::SpotTestDatabase db;
    QVERIFY(db.isOpen());
    // All three times are the same minute, so the row's place follows from the minute alone.
    auto entryAt = [](int minute, int n) {
        SpotRecord r;
        r.set(SpotField::Callsign, QStringLiteral("QA%1").arg(n));
        r.set(SpotField::FirstTime, utc("2004-01-01T00:00:00").addSecs(60 * minute));
        r.set(SpotField::LastTime, utc("2004-01-01T00:00:00").addSecs(60 * minute));
        r.set(SpotField::SpotTime, utc("2004-01-01T00:00:00").addSecs(60 * minute));
        return r;
    };
    // One entry for each of the minutes 0 to 19, so the row number equals the minute.
    for (int i = 0; i < 20; ++i) {
        SpotRecord r = entryAt(i, i);
        QVERIFY(db.insert(r));
    }
    DisplayModel model(db.database());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(model.applyFilter(allBoxes));
    QCOMPARE(model.rowCount(), 20);
    // Created after the filter was applied, so it counts only what the notices cause.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // 300 new entries in one pass, the newest last (two of them at the same minute).
    model.beginBatch();
    for (int i = 0; i < 300; ++i) {
        // The integer division gives pairs: i = 0 and 1 fall on minute 20, i = 298 and 299 on
        // minute 169. All are later than the rows shown, so they belong together at the end.
        SpotRecord r = entryAt(20 + i / 2, 100 + i);
        QVERIFY(db.insert(r));
        model.onEntryAdded(r);
    }
    // Until the pass ends the rows are those the views were told of.
    QCOMPARE(model.rowCount(), 20);
    QCOMPARE(inserted.count(), 0);
    model.endBatch();
    QCOMPARE(inserted.count(), 1);
    // One range covers all 300: the first new row is 20 and the last is 20 + 300 - 1 = 319.
    QCOMPARE(inserted.at(0).at(1).toInt(), 20);
    QCOMPARE(inserted.at(0).at(2).toInt(), 319);

    DisplayModel oracle(db.database());
    QVERIFY(oracle.applyFilter(allBoxes));
    QCOMPARE(rowIdsOf(model), rowIdsOf(oracle));
    // QA398 and QA399 share minute 169. The one created later stands last.
    QCOMPARE(model.data(model.index(319, int(SpotField::Callsign))).toString(), QStringLiteral("QA399"));

    // An entry that belongs among the shown rows ends the run before it: two ranges, in order.
    inserted.clear();
    model.beginBatch();
    // Minute 500 is after all others and goes to the end, while minute 5 below belongs near the
    // top. The two places do not touch, so one range cannot cover both.
    SpotRecord newest = entryAt(500, 1000);
    QVERIFY(db.insert(newest));
    model.onEntryAdded(newest);
    SpotRecord older = entryAt(5, 1001);
    QVERIFY(db.insert(older));
    model.onEntryAdded(older);
    model.endBatch();
    QCOMPARE(inserted.count(), 2);
    QVERIFY(oracle.requery());
    QCOMPARE(rowIdsOf(model), rowIdsOf(oracle));
}

// Row ids alone would not show a row whose contents changed without a dataChanged. Here a follower
// of the signals is compared with the model itself, record by record.
void DisplayModelTest::viewsHearOfEveryChange()
{
    QFETCH(QString, filter);
    QFETCH(int, sort);
    test::SpotTestDatabase db;
    QVERIFY(db.isOpen());
    // The extra constant gives this test a stream different from the ones the two comparisons with
    // the oracle use.
    const quint32 seed = quint32(qHash(QByteArray(QTest::currentDataTag())))
                         ^ quint32(qEnvironmentVariableIntValue("TALLYBURN_TEST_SEED")) ^ 0x5eed;
    SpotStream stream(seed);
    std::vector<SpotRecord> entries;
    for (int i = 0; i < 40; ++i) {
        entries.push_back(stream.newEntry());
        QVERIFY(db.insert(entries.back()));
    }
    DisplayModel model(db.database());
    QVERIFY(model.setSortField(SpotField(sort)));
    QVERIFY(model.applyFilter(filter));
    // Built after the first load, it starts with the rows then shown and learns of everything
    // later from signals.
    const RowsAsAViewSeesThem view(model);

    // Passes of changes in place, moves, new entries and entries leaving the view: after each
    // pass a view that only follows the signals shows every row as it now is.
    for (int pass = 0; pass < 30; ++pass) {
        model.beginBatch();
        const int notices = 1 + stream.below(30);
        for (int i = 0; i < notices; ++i) {
            if (stream.chance(40)) {
                entries.push_back(stream.newEntry());
                QVERIFY(db.insert(entries.back()));
                model.onEntryAdded(entries.back());
                continue;
            }
            SpotRecord& entry = entries[size_t(stream.below(int(entries.size())))];
            const SpotRecord before = entry;
            // Half of the changes touch Notes, which none of the filters or sort fields use. Such
            // a row keeps its place, so dataChanged is the only way for a view to learn of it.
            if (stream.chance(50))
                entry.set(SpotField::Notes, QStringLiteral("changed %1.%2").arg(pass).arg(i)); // stays put
            else
                stream.change(entry);
            QVERIFY(db.update(entry));
            model.onEntryChanged(before, entry);
        }
        model.endBatch();
        // The sizes are compared first: a failure here leaves the test before the loop can index
        // past the end of the view's rows.
        QCOMPARE(int(view.rows().size()), model.rowCount());
        for (int row = 0; row < model.rowCount(); ++row)
            if (view.rows()[size_t(row)] != model.recordAt(row))
                QFAIL(qPrintable(
                    QStringLiteral("row %1 is stale after pass %2 (seed %3)").arg(row).arg(pass).arg(seed)));
    }
}

// Rows changed within a pass are reported at its end, neighbouring rows together in one notice.
void DisplayModelTest::changesInPlaceOfAPassAreOneNoticePerRun()
{
    test::SpotTestDatabase db;
    QVERIFY(db.isOpen());
    std::vector<SpotRecord> entries;
    // The times rise by a minute per entry, so row n of the model is entries[n].
    for (int i = 0; i < 12; ++i) {
        SpotRecord r;
        r.set(SpotField::Callsign, QStringLiteral("QA%1").arg(i));
        const QDateTime at = utc("2004-01-01T00:00:00").addSecs(60 * i);
        r.set(SpotField::FirstTime, at);
        r.set(SpotField::LastTime, at);
        r.set(SpotField::SpotTime, at);
        QVERIFY(db.insert(r));
        entries.push_back(r);
    }
    DisplayModel model(db.database());
    QVERIFY(model.applyFilter(allBoxes));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // New notes on rows 2, 3, 4 and 9, row 3 twice: nothing moves.
    model.beginBatch();
    // The rows come unsorted and one comes twice. Sorted and without the repeat they are 2, 3, 4
    // and 9, which makes the two runs 2 to 4 and 9.
    for (const int row : {3, 9, 2, 4, 3}) {
        const SpotRecord before = entries[size_t(row)];
        entries[size_t(row)].set(SpotField::Notes, QStringLiteral("again %1").arg(changed.count()));
        QVERIFY(db.update(entries[size_t(row)]));
        model.onEntryChanged(before, entries[size_t(row)]);
    }
    // While the pass is open nothing is announced, though the database already holds the new
    // notes.
    QCOMPARE(changed.count(), 0);
    model.endBatch();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 2);
    QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 4);
    // The notice reaches to the last column, so it covers whole rows and not just Notes.
    QCOMPARE(changed.at(0).at(1).toModelIndex().column(), SpotFieldCount - 1);
    QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 9);
    QCOMPARE(changed.at(1).at(1).toModelIndex().row(), 9);
    QCOMPARE(model.data(model.index(3, int(SpotField::Notes))).toString(), entries[3].text(SpotField::Notes));

    // Outside a pass each change is announced as it comes.
    changed.clear();
    const SpotRecord before = entries[5];
    entries[5].set(SpotField::Notes, QStringLiteral("alone"));
    QVERIFY(db.update(entries[5]));
    model.onEntryChanged(before, entries[5]);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 5);
}

void DisplayModelTest::oddStoredTimes_data()
{
    QTest::addColumn<int>("sort");
    QTest::addColumn<QString>("filter");
    // Three time fields with two filters each: one shows everything, the other lets entries come
    // and go by band.
    for (SpotField f : {SpotField::LastTime, SpotField::FirstTime, SpotField::SpotTime}) {
        QTest::addRow("%s, all", spotFieldInfo(f).name) << int(f) << allBoxes;
        QTest::addRow("%s, band", spotFieldInfo(f).name)
            << int(f) << "((BAND = '20M') OR (BAND = '15M')) AND TRUE AND TRUE";
    }
}

// Another program may have written any text into a time column; rows holding one must
// still be placed exactly where SQLite's ORDER BY puts them, among the usual times.
void DisplayModelTest::oddStoredTimes()
{
    QFETCH(int, sort);
    QFETCH(QString, filter);
    const SpotField field = SpotField(sort);
    test::SpotTestDatabase db;
    QVERIFY(db.isOpen());
    const quint32 seed = quint32(qHash(QByteArray(QTest::currentDataTag())))
                         ^ quint32(qEnvironmentVariableIntValue("TALLYBURN_TEST_SEED"));
    SpotStream stream(seed);
    std::vector<SpotRecord> entries;
    for (int i = 0; i < 40; ++i) {
        entries.push_back(stream.newEntry());
        QVERIFY(db.insert(entries.back()));
    }
    // Among them are a missing time of day part, a fraction, another separator, an impossible
    // date, a number and a blob. SQLite orders by storage class before value: NULL, numbers, text,
    // blobs. A value that reads as no time is therefore not necessarily sorted like NULL.
    const QVariantList odd{QStringLiteral(""),
                           QStringLiteral("2004-01-01 00:30"),
                           QStringLiteral("2004-01-01 00:30:00.5"),
                           QStringLiteral("2004-01-01T00:30:00"),
                           QStringLiteral("2004-01-01 00:30:0x"),
                           QStringLiteral("2004-02-30 25:61:99"),
                           QStringLiteral("garbage"),
                           QVariant(qlonglong(20040101)),
                           QVariant(QByteArray("2004-01-01 00:00:00"))};
    // A plain UPDATE puts the value into the column without passing through SpotRecord. The
    // column's name has to be part of the text, since SQL can bind values but not names.
    QSqlQuery write(db.database());
    QVERIFY(write.prepare(QStringLiteral("UPDATE Spots SET \"%1\" = ? WHERE rowid = ?")
                              .arg(QLatin1String(spotFieldInfo(field).name))));
    QSqlQuery read(db.database());
    QVERIFY(read.prepare(
        QStringLiteral("SELECT rowid, %1 FROM Spots WHERE rowid = ?").arg(spotschema::columnList())));
    // Each of the nine values is written twice, so two rows can hold the same odd value and tie. A
    // row may also be picked again and take the later one.
    for (int i = 0; i < 2 * int(odd.size()); ++i) {
        SpotRecord& entry = entries[size_t(stream.below(int(entries.size())))];
        write.bindValue(0, odd.at(i % odd.size()));
        write.bindValue(1, entry.rowId);
        QVERIFY(write.exec());
        // As the store would hand it over: read back, the odd text reads as no time.
        read.bindValue(0, entry.rowId);
        QVERIFY(read.exec() && read.next());
        entry = spotschema::recordFromQuery(read);
        // Ends the running SELECT, so that it does not stay open on the table while the next
        // UPDATE runs.
        read.finish();
    }

    DisplayModel model(db.database());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(model.setSortField(field));
    QVERIFY(model.applyFilter(filter));
    DisplayModel oracle(db.database());
    QVERIFY(oracle.setSortField(field));
    QVERIFY(oracle.setFilterExpression(filter));
    QVERIFY(oracle.requery());
    // Compared once before any notice, so that a wrong first load is not mistaken for a wrong
    // update.
    QCOMPARE(rowIdsOf(model), rowIdsOf(oracle));

    for (int step = 0; step < 250; ++step) {
        if (stream.chance(30)) {
            entries.push_back(stream.newEntry());
            SpotRecord& entry = entries.back();
            // A time past year 9999 is stored in a shape of its own; an invalid one as NULL.
            if (stream.chance(10))
                entry.set(field, utc("9999-12-31T23:59:00").addYears(1));
            QVERIFY(db.insert(entry));
            model.onEntryAdded(entry);
        } else {
            SpotRecord& entry = entries[size_t(stream.below(int(entries.size())))];
            // For a row with odd text this copy holds no time, although the row was sorted by the
            // text. The time in it is thus not enough to tell where the row stood.
            const SpotRecord before = entry;
            stream.change(entry);
            if (stream.chance(10))
                entry.set(field,
                          stream.chance(50) ? utc("9999-12-31T23:59:00").addYears(1) : QVariant(QDateTime()));
            QVERIFY(db.update(entry));
            // The new state may still carry an odd value's replacement or none at all, and the row
            // has to land where the fresh query puts it.
            model.onEntryChanged(before, entry);
        }
        QVERIFY(oracle.requery());
        if (rowIdsOf(model) != rowIdsOf(oracle))
            QFAIL(qPrintable(QStringLiteral("views differ after step %1 (seed %2)").arg(step).arg(seed)));
    }
}

void DisplayModelTest::rolesAndHeaders()
{
    test::SpotTestDatabase db;
    SpotRecord r = makeRecord({{SpotField::Callsign, "QA1BC"},
                               {SpotField::Frequency, 14025.3},
                               {SpotField::LastTime, utc("2004-03-05T14:32:00")},
                               {SpotField::Index, 7}});
    QVERIFY(db.insert(r));
    DisplayModel model(db.database());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // No filter has been applied, and the one row is shown all the same.
    QVERIFY(model.requery());
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 30);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Callsign"));
    // Columns are numbered from 0, so the last of 30 is 29.
    QCOMPARE(model.headerData(29, Qt::Horizontal).toString(), QStringLiteral("CountryWorked"));
    const QModelIndex frequency = model.index(0, int(SpotField::Frequency));
    QCOMPARE(model.data(frequency, DisplayModel::RawValueRole).toDouble(), 14025.3);
    QCOMPARE(model.data(model.index(0, int(SpotField::LastTime)), DisplayModel::RawValueRole).toDateTime(),
             utc("2004-03-05T14:32:00"));
    // A field that was never set gives a null value in the raw role, not an empty string.
    QVERIFY(model.data(model.index(0, int(SpotField::Band)), DisplayModel::RawValueRole).isNull());
    // The id and the whole record belong to the row. They are asked here through the Frequency
    // column.
    QCOMPARE(model.data(frequency, DisplayModel::RowIdRole).toLongLong(), r.rowId);
    QCOMPARE(model.data(frequency, DisplayModel::RecordRole).value<SpotRecord>(), r);
    QCOMPARE(model.rowOfRowId(r.rowId), 0);
    // An id that no row has gives -1.
    QCOMPARE(model.rowOfRowId(r.rowId + 1), -1);
}

void DisplayModelTest::currentRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("sort");
    QTest::addColumn<int>("current");
    QTest::newRow("empty") << 0 << int(SpotField::LastTime) << -1;
    QTest::newRow("empty by call") << 0 << int(SpotField::Callsign) << -1;
    // Sorted by a time, the newest entry is at the bottom, so the current row is the last: 5 - 1 =
    // 4.
    QTest::newRow("last") << 5 << int(SpotField::LastTime) << 4;
    QTest::newRow("first time") << 5 << int(SpotField::FirstTime) << 4;
    QTest::newRow("received") << 5 << int(SpotField::SpotTime) << 4;
    // By callsign the bottom row has no special meaning, and the first row is taken. Without rows
    // the result is -1 for either kind of sort.
    QTest::newRow("call") << 5 << int(SpotField::Callsign) << 0;
}

void DisplayModelTest::currentRow()
{
    QFETCH(int, rows);
    QFETCH(int, sort);
    QFETCH(int, current);
    QCOMPARE(DisplayModel::currentRowFor(rows, SpotField(sort)), current);
}

void DisplayModelTest::refusedFilterKeepsTheView()
{
    test::SpotTestDatabase db;
    test::TempFolders folders;
    ManualClock clock(utc("2004-01-01T00:00:00"));
    // Declared before the model, which is given a pointer to it, so the log is destroyed after the
    // model.
    ErrorLog log(folders.home() + "/ErrorLog.txt", clock);
    SpotRecord r = makeRecord({{SpotField::Band, "20M"}});
    QVERIFY(db.insert(r));
    DisplayModel model(db.database(), &log);
    QVERIFY(model.applyFilter("Band = '20M'"));
    // The number without quotes is refused for Band, while the quoted text above is accepted.
    QVERIFY(!model.applyFilter("Band = 20"));
    // Band is a column but not a field the view can be sorted by. The call says so by returning
    // false.
    QVERIFY(!model.setSortOrder(SpotField::Band));
    // After both refusals the earlier filter, the sort field and the row shown are as they were.
    QCOMPARE(model.filter().text(), QStringLiteral("Band = '20M'"));
    QCOMPARE(model.sortField(), SpotField::LastTime);
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(log.hasLogged());
    QVERIFY(QString::fromUtf8(test::readFile(log.pathname())).contains("DisplayModel.ApplyFilter"));
}

void DisplayModelTest::readsPastTheCache()
{
    test::SpotTestDatabase db;
    // More than twice what the cache holds, so rows read early have to be fetched again later on.
    const int count = DisplayModel::CacheCapacity * 2 + 77;
    // One transaction for all the inserts. Without it SQLite would commit after each one, which is
    // far slower.
    QVERIFY(db.database().transaction());
    for (int i = 0; i < count; ++i) {
        // LastTime falls as i rises, so the grid runs against the order of insertion: row 0 shows
        // i = count - 1 and row 3 shows i = count - 4. Taking a row number for a row id would show
        // at once.
        SpotRecord r =
            makeRecord({{SpotField::Callsign, QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0'))},
                        {SpotField::LastTime, utc("2004-01-01T00:00:00").addSecs(count - i)}});
        QVERIFY(db.insert(r));
    }
    QVERIFY(db.database().commit());
    DisplayModel model(db.database());
    QVERIFY(model.requery());
    QCOMPARE(model.rowCount(), count);
    // Forwards and backwards over more than the cache holds: every row still reads right.
    for (int row = 0; row < count; row += 3)
        QCOMPARE(model.data(model.index(row, 0)).toString(),
                 QStringLiteral("C%1").arg(count - 1 - row, 5, 10, QLatin1Char('0')));
    // Starts at the far end and uses another step, so it asks for rows the first loop left out as
    // well as for some it read.
    for (int row = count - 1; row >= 0; row -= 7)
        QCOMPARE(model.data(model.index(row, 0)).toString(),
                 QStringLiteral("C%1").arg(count - 1 - row, 5, 10, QLatin1Char('0')));
}

void DisplayModelTest::recordsOfKeepsTheOrderAskedAndLeavesOutGoneEntries()
{
    test::SpotTestDatabase db;
    for (int i = 0; i < 6; ++i) {
        // C0 has the latest time, 6 seconds past midnight, and C5 the earliest, 1 second past. The
        // grid therefore runs from C5 to C0.
        SpotRecord r = makeRecord({{SpotField::Callsign, QStringLiteral("C%1").arg(i)},
                                   {SpotField::LastTime, utc("2004-01-01T00:00:00").addSecs(6 - i)}});
        QVERIFY(db.insert(r));
    }
    DisplayModel model(db.database());
    QVERIFY(model.requery());
    std::vector<qint64> ids = rowIdsOf(model);
    // The grid's order is not the rowids' order.
    QCOMPARE(model.recordsOf(ids)->front().text(SpotField::Callsign), QStringLiteral("C5"));
    // The third row, which is C3. It is deleted straight from the table and the model gets no
    // notice, so its id is still in the list.
    const qint64 gone = ids[2];
    QSqlQuery query(db.database());
    QVERIFY(query.exec(QStringLiteral("DELETE FROM Spots WHERE rowid = %1").arg(gone)));
    // Reversed, the ids run from C0 to C5. The answer has to follow this order and not the grid's,
    // and close the gap where C3 was.
    std::reverse(ids.begin(), ids.end());
    const std::optional<std::vector<SpotRecord>> records = model.recordsOf(ids);
    // Checked before it is read: the result is optional, and the loop below needs a list.
    QVERIFY(records);
    QStringList callsigns;
    for (const SpotRecord& record : *records)
        callsigns << record.text(SpotField::Callsign);
    QCOMPARE(callsigns, QStringList({"C0", "C1", "C2", "C4", "C5"}));
    // Asking for no ids gives an empty list, not a missing result.
    QVERIFY(model.recordsOf({})->empty());
}

QTEST_GUILESS_MAIN(DisplayModelTest)
#include "tst_displaymodel.moc"
