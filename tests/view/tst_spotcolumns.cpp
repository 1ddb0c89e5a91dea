// The column set in memory against SQL: over a file the real store writes (new entries,
// changed ones, odd texts another program left, a prune, another file), every filter and
// sort change answered from the columns gives exactly the rows, in exactly the order, that
// the filter compiled to SQL selects.
#include "MaintenanceRig.h"

#include "view/SpotColumns.h"
#include "view/ViewRows.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>

using namespace tallyburn;
using tallyburn::test::MaintenanceRig;

namespace {

// Both draws of a sort field use below(4), so a field added here is not tried until those calls
// are widened too.
const SpotField sortFields[] = {SpotField::LastTime, SpotField::FirstTime, SpotField::Callsign,
                                SpotField::SpotTime};

// Entries and filters drawn from few values, so that ties, case-equal texts, nulls and
// texts that only differ after their eighth byte are common.
class Draw {
public:
    // A seed repeats its sequence only while the draws are made in the same order. One more draw
    // anywhere changes the entries and filters that follow it.
    explicit Draw(quint32 seed) : m_random(seed) {}

    // bounded(100) gives 0 to 99, so chance(30) holds for 0 to 29, chance(0) for nothing and
    // chance(100) for everything.
    bool chance(int percent) { return int(m_random.bounded(100)) < percent; }
    // The result runs from 0 to n - 1, so n must be at least 1. Callers that index a list have to
    // make sure that it is not empty.
    int below(int n) { return int(m_random.bounded(n)); }

    QVariant pick(const QStringList& list)
    {
        // A null string stands for NULL and becomes an invalid QVariant, while "" stays a text of
        // length zero. Both are in the lists because SQL treats them differently in comparisons.
        const QString value = list.at(below(int(list.size())));
        return value.isNull() ? QVariant() : QVariant(value);
    }

    QVariant time()
    {
        if (chance(8))
            return QVariant();
        // Three days of ninety minutes give 270 possible times: 2 and 75 make 2004-01-03 01:15. A
        // few hundred entries therefore share many times, and the order among equal times is
        // tested as well.
        return tallyburn::test::utc(2004, 1, 1, 0, 0).addSecs(86400 * below(3) + 60 * below(90));
    }

    static const QStringList& callsigns()
    {
        // '_' and '[' lie between the upper and lower case letters in ASCII, so their place in the
        // order depends on which way case is folded. The accented pair tells folding of ASCII
        // letters from folding of all letters. The two long texts, case aside, differ only in
        // their twelfth character.
        static const QStringList list{"QA1BC",
                                      "qa1bc",
                                      "QB2XY",
                                      "Q_1",
                                      "[Q]",
                                      QString::fromUtf8("QÄ1"),
                                      QString::fromUtf8("qä1"),
                                      "ZZ9ZZ",
                                      "a1",
                                      "A1",
                                      "QA1BCDEFGHIJ",
                                      "qa1bcdefghik",
                                      "",
                                      QString()};
        return list;
    }
    static const QStringList& bands()
    {
        // "20M" and "15m" are in different case on purpose: an order by raw bytes and one that
        // ignores case must not agree by chance.
        static const QStringList list{"20M", "15m", "40M", "?", "", QString()};
        return list;
    }
    static const QStringList& modes()
    {
        static const QStringList list{"CW", "cw", "SSB", QString()};
        return list;
    }
    static const QStringList& flags()
    {
        static const QStringList list{"Y", "N", "U", "y", QString()};
        return list;
    }
    static const QStringList& prefixes()
    {
        static const QStringList list{"QA", "QB", "ZZ", "qa", QString()};
        return list;
    }

    // With all set, each field listed here gets a value, which may be NULL, as a new entry needs.
    // Without it a field is replaced three times in ten and otherwise keeps what the record held.
    void fill(SpotRecord& r, bool all)
    {
        using F = SpotField;
        // The value is an argument, so it has been drawn before this decides whether to use it. A
        // skipped field still moves the random sequence on.
        const auto maybe = [this, all](F field, const QVariant& value, SpotRecord& record) {
            if (all || chance(30))
                record.set(field, value);
        };
        maybe(F::Callsign, pick(callsigns()), r);
        maybe(F::DXCCPrefix, pick(prefixes()), r);
        // The twenty steps from 7000.0 to 7009.5 are halves, which a double holds exactly. The
        // filter draws from the same steps, so its "=" can really match.
        maybe(F::Frequency, chance(10) ? QVariant() : QVariant(7000.0 + below(20) * 0.5), r);
        maybe(F::FirstTime, time(), r);
        // These two are set even in a partial change, so an updated entry usually has to move in
        // the orders by LastTime and SpotTime.
        r.set(F::LastTime, time());
        r.set(F::SpotTime, time());
        maybe(F::Band, pick(bands()), r);
        maybe(F::Mode, pick(modes()), r);
        maybe(F::Origin, pick(prefixes()), r);
        maybe(F::Notes, QStringLiteral("n%1").arg(below(5)), r);
        for (F f : {F::BandSought, F::BandProgress, F::ModeSought, F::ModeProgress, F::EU, F::NAE, F::UN,
                    F::CountryWorked})
            maybe(f, pick(flags()), r);
    }

    // A filter of up to three levels over held fields and, now and then, one that is not
    // held (Notes, Index), which SQL must then answer.
    QString filter(int depth = 0)
    {
        // Groups form only at depths 0 and 1, so depth 2 yields a plain condition and the
        // recursion ends. With two to four parts in each group, a filter has at most sixteen
        // conditions.
        if (depth < 2 && chance(45)) {
            const int n = 2 + below(3);
            const char* joiner = chance(50) ? " AND " : " OR ";
            QStringList parts;
            for (int i = 0; i < n; ++i)
                parts << filter(depth + 1);
            // A group has one joiner and its own parentheses, so the result does not hang on the
            // precedence of AND over OR.
            return u'(' + parts.join(QLatin1String(joiner)) + u')';
        }
        if (chance(8))
            return chance(50) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        const char* ops[] = {" = ", " < ", " > "};
        const QString op = QLatin1String(ops[below(3)]);
        // A NULL pick turns into '' here, so the filter compares with an empty text and not with
        // NULL. Quotes inside a text are doubled, as SQL literals require.
        const auto quoted = [](const QVariant& v) -> QString {
            QString text = v.toString();
            text.replace(u'\'', QStringLiteral("''"));
            return u'\'' + text + u'\'';
        };
        // Times have two of the twelve numbers, and the default takes 10 and 11 for the flag
        // fields, so both come up twice as often as any other field.
        switch (below(12)) {
        case 0:
            return QStringLiteral("Callsign") + op + quoted(pick(callsigns()));
        case 1:
            return QStringLiteral("DXCCPrefix") + op + quoted(pick(prefixes()));
        case 2:
            return QStringLiteral("Frequency") + op + QString::number(7000.0 + below(20) * 0.5);
        case 3:
        case 4: {
            const char* times[] = {"LastTime", "FirstTime", "SpotTime"};
            // The minute is padded to two digits, so 2 and 7 give #2004-01-02 00:07#. The literals
            // stay within the first hour of a day, while entries also fall in the second, beyond
            // that day's last literal.
            return QLatin1String(times[below(3)]) + op
                   + QStringLiteral("#2004-01-0%1 00:%2#")
                         .arg(1 + below(3))
                         .arg(below(60), 2, 10, QLatin1Char('0'));
        }
        case 5:
            return QStringLiteral("Band") + op + quoted(pick(bands()));
        case 6:
            return QStringLiteral("Mode") + op + quoted(pick(modes()));
        case 7:
            return QStringLiteral("Origin") + op + quoted(pick(prefixes()));
        case 8:
            return QStringLiteral("Notes") + op + QStringLiteral("'n%1'").arg(below(5));
        case 9:
            return QStringLiteral("Index") + op + QString::number(below(300));
        default: {
            const char* names[] = {"BandSought", "BandProgress", "EU", "NAE", "UN", "CountryWorked"};
            return QLatin1String(names[below(6)]) + op + quoted(pick(flags()));
        }
        }
    }

private:
    QRandomGenerator m_random;
};

// The ids are taken in row order, so comparing two such lists checks the sorting as well as the
// selection.
std::vector<qint64> rowIdsOf(const DisplayModel& model)
{
    std::vector<qint64> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.push_back(model.rowIdAt(row));
    return ids;
}

// One drain pass as the recorder makes it: new entries, and entries read back and changed.
bool recordPass(MaintenanceRig& rig, Draw& draw, std::vector<qint64>& rowIds, int changes)
{
    // The order is beginPass, then beginChange and commitChange around each change, then endPass.
    // On a failure this returns without closing what is open, so the caller has to give up the
    // test.
    if (!rig.store.beginPass())
        return false;
    for (int i = 0; i < changes; ++i) {
        if (!rig.store.beginChange())
            return false;
        // The empty check comes first because an update picks from rowIds, and below(0) has
        // nothing to draw from. The first change over an empty list is therefore an addition.
        if (rowIds.empty() || draw.chance(50)) {
            SpotRecord r;
            draw.fill(r, true);
            // fill() leaves Index alone, so the store's next number has to be put in before the
            // entry is added.
            r.set(SpotField::Index, *rig.store.nextEntryIndex());
            if (!rig.store.addEntry(r))
                return false;
            // The row id is read only after addEntry() has succeeded, since nothing before it has
            // given the record one.
            rowIds.push_back(r.rowId);
        } else {
            // The ids must name rows that still exist. That is why the list is built again after a
            // prune.
            const std::optional<SpotRecord> before =
                rig.store.fetch(rowIds[size_t(draw.below(int(rowIds.size())))]);
            if (!before)
                return false;
            // The record as read is kept beside the changed copy, because the store wants both.
            // Its notice also carries both, so that the old values can be found and replaced.
            SpotRecord after = *before;
            draw.fill(after, false);
            if (!rig.store.updateEntry(*before, after))
                return false;
        }
        if (!rig.store.commitChange())
            return false;
    }
    return bool(rig.store.endPass());
}

// Texts another program may have left in the file, which read back as something else or
// as nothing at all.
bool writeOddValues(MaintenanceRig& rig, Draw& draw, const std::vector<qint64>& rowIds)
{
    // The list mixes times that are no dates, valid times written in another form, and texts that
    // differ from drawn ones only in case. The integer 7005 equals the drawn 7000.0 + 10 * 0.5.
    const QList<QPair<const char*, QVariant>> odd{
        {"LastTime", QStringLiteral("garbage")},
        {"FirstTime", QStringLiteral("2004-01-01 00:30")},
        {"SpotTime", QStringLiteral("")},
        {"LastTime", QStringLiteral("2004-01-01T00:30:00")},
        {"FirstTime", QStringLiteral("2004-02-30 25:61:99")},
        {"Callsign", QStringLiteral("qA1bC")},
        {"Band", QStringLiteral("20m")},
        {"Frequency", QVariant(qlonglong(7005))},
        {"EU", QStringLiteral("")},
    };
    // Writing on the bare connection sends no notice from the store, so the columns cannot know of
    // these values until they are read again.
    QSqlQuery write(rig.store.database());
    for (const auto& [field, value] : odd) {
        // The three rows are drawn independently and may coincide, also with rows of an earlier
        // pair, so fewer than 27 rows can end up odd. rowIds must not be empty.
        for (int i = 0; i < 3; ++i) {
            // A column name cannot be bound as a value, so it goes into the statement as a quoted
            // identifier. The value and the row id are bound in the order of the question marks.
            if (!write.prepare(
                    QStringLiteral("UPDATE Spots SET \"%1\" = ? WHERE rowid = ?").arg(QLatin1String(field))))
                return false;
            write.addBindValue(value);
            write.addBindValue(rowIds[size_t(draw.below(int(rowIds.size())))]);
            if (!write.exec())
                return false;
        }
    }
    return true;
}

} // namespace

class SpotColumnsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with memoryEqualsSql() by the _data suffix and runs that test once for
    // each row, eight times in all, each with a fresh rig.
    void memoryEqualsSql_data();
    void memoryEqualsSql();
    void noticesDuringALoadAreKept();
    void columnThatDoesNotFitFallsBackToSql();
    void newDatabaseIsLoaded();
    void sameViewAgainIsNotReadAgain();
};

void SpotColumnsTest::memoryEqualsSql_data()
{
    QTest::addColumn<quint32>("seed");
    // Without odd times the columns keep each order from one change to the next.
    QTest::addColumn<bool>("oddTexts");
    for (quint32 seed : {1u, 2u, 3u, 4u}) {
        QTest::addRow("seed %u, odd texts", seed) << seed << true;
        QTest::addRow("seed %u, usual texts", seed) << seed << false;
    }
}

void SpotColumnsTest::memoryEqualsSql()
{
    QFETCH(quint32, seed);
    QFETCH(bool, oddTexts);
    MaintenanceRig rig;
    QVERIFY(rig.store.isSpotDatabaseOpen());
    // An unset variable counts as 0 and leaves the seed as it is, while seed 3 with 8 gives 11.
    // Repeating a failure takes the same row and the same value of the variable.
    Draw draw(seed ^ quint32(qEnvironmentVariableIntValue("TALLYBURN_TEST_SEED")));
    std::vector<qint64> rowIds;
    QVERIFY(recordPass(rig, draw, rowIds, 150));
    if (oddTexts)
        QVERIFY(writeOddValues(rig, draw, rowIds));
    // What was written behind the store's back is read with the next requery; the columns
    // follow a slice per event-loop turn.
    QVERIFY(rig.model.requery());
    // This holds only because no event loop has run since the requery. It shows that the wait
    // below is for a new load and not for the old columns.
    QVERIFY(!rig.model.columns().isLoaded());
    QTRY_VERIFY(rig.model.columns().isLoaded());

    // The checks return a text, empty for success, because QVERIFY leaves with a bare return,
    // which a function returning QString cannot do. Captured by reference, the draw and the row
    // ids carry on from one stage to the next.
    const auto compareAll = [&](const char* stage) {
        // A pass of 1 to 30 changes comes before rounds 0, 4, 8 and so on, fifteen in all. The
        // rounds between ask new questions of unchanged data.
        for (int round = 0; round < 60; ++round) {
            if (round % 4 == 0 && !recordPass(rig, draw, rowIds, 1 + draw.below(30)))
                return QStringLiteral("%1: a pass failed").arg(QLatin1String(stage));
            const QString text = draw.filter();
            const SpotField sort = sortFields[draw.below(4)];
            const FilterExpression filter = FilterExpression::parse(text);
            if (!filter.isValid())
                return QStringLiteral("%1: %2 does not parse").arg(QLatin1String(stage), text);
            ViewRows expected;
            QString error;
            if (!selectViewRows(rig.store.database(), filter, sort, expected, &error))
                return error;
            // Straight from the columns when they hold every field of the filter.
            if (const std::optional<ViewRows> held = rig.model.columns().select(filter, sort)) {
                // Filters the columns cannot answer skip this comparison but not the one of the
                // grid below. The time keys are compared too, as equal ids alone would not show a
                // wrong key.
                if (held->rowIds != expected.rowIds || held->timeKeys != expected.timeKeys)
                    return QStringLiteral("%1: columns differ for %2 by %3 (seed %4)")
                        .arg(QLatin1String(stage), text, QLatin1String(spotFieldInfo(sort).name))
                        .arg(seed);
            }
            // And as the grid sees it after the operator's change.
            if (!rig.model.setSortField(sort) || !rig.model.applyFilter(text))
                return QStringLiteral("%1: the model refused %2").arg(QLatin1String(stage), text);
            // The model may have answered from the columns or from SQL. The rows have to be the
            // same either way.
            if (rowIdsOf(rig.model) != expected.rowIds)
                return QStringLiteral("%1: grid differs for %2 by %3 (seed %4)")
                    .arg(QLatin1String(stage), text, QLatin1String(spotFieldInfo(sort).name))
                    .arg(seed);
        }
        return QString();
    };
    QString failure = compareAll("after the odd texts");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // A prune deletes behind the columns: the store's reset has them read again.
    QVERIFY(rig.maintenance.prune(QStringLiteral("2004-01-02")).done());
    // Passes never delete, so rowIds still counts the entries from before the prune. Without this
    // check a prune that removed nothing would leave the second stage proving little.
    QVERIFY(rig.store.entryCount() < qint64(rowIds.size()));
    rowIds.clear();
    QSqlQuery left(rig.store.database());
    QVERIFY(left.exec(QStringLiteral("SELECT rowid FROM Spots")));
    while (left.next())
        rowIds.push_back(left.value(0).toLongLong());
    QVERIFY(!rowIds.empty());
    QTRY_VERIFY(rig.model.columns().isLoaded());
    // Equal sizes show that the columns no longer hold the pruned rows.
    QCOMPARE(rig.model.columns().size(), qsizetype(rowIds.size()));
    failure = compareAll("after a prune");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// The recorder goes on while the columns are read a slice at a time: what it changes
// behind the frontier comes through its notices, what lies ahead through the slices.
void SpotColumnsTest::noticesDuringALoadAreKept()
{
    MaintenanceRig rig;
    Draw draw(7 ^ quint32(qEnvironmentVariableIntValue("TALLYBURN_TEST_SEED")));
    std::vector<qint64> rowIds;
    QVERIFY(recordPass(rig, draw, rowIds, 200));
    // These columns are separate from the model's and driven by hand, so that a pass can be placed
    // exactly between two slices.
    SpotColumns columns;
    // Sender and receiver live in one thread, so a notice reaches the columns during the emit,
    // without an event loop. The entries of the pass above came before the connection and can
    // arrive only through the slices.
    QObject::connect(&rig.store, &SpotStore::entryAdded, &rig.store,
                     [&columns](const SpotRecord& entry) { columns.addEntry(entry); });
    QObject::connect(&rig.store, &SpotStore::entryChanged, &rig.store,
                     [&columns](const SpotRecord& before, const SpotRecord& after) {
                         columns.changeEntry(before, after);
                     });
    columns.beginLoad();
    QString error;
    int slices = 0;
    for (;;) {
        // About half of the 200 changes are additions, so slices of 8 take a dozen rounds or more.
        // A pass adds fewer rows than that on average, which lets the load catch up.
        const SpotColumns::LoadProgress progress = columns.loadSlice(rig.store.database(), 8, &error);
        QVERIFY2(progress != SpotColumns::LoadProgress::Failed, qPrintable(error));
        if (progress == SpotColumns::LoadProgress::Done)
            break;
        ++slices;
        QVERIFY(columns.isLoading() && !columns.isLoaded());
        QVERIFY(recordPass(rig, draw, rowIds, 1 + draw.below(8)));
    }
    // A load that finished in a few slices would hardly mix with the passes, and the test would
    // prove little.
    QVERIFY(slices > 10);
    QVERIFY(columns.isLoaded());
    // An entry can come through a notice and also lie ahead of the slices. Equal counts show that
    // none was missed or held twice.
    QCOMPARE(columns.size(), rig.store.entryCount());
    for (int round = 0; round < 200; ++round) {
        const QString text = draw.filter();
        const SpotField sort = sortFields[draw.below(4)];
        const FilterExpression filter = FilterExpression::parse(text);
        ViewRows expected;
        QVERIFY2(selectViewRows(rig.store.database(), filter, sort, expected, &error), qPrintable(error));
        if (const std::optional<ViewRows> held = columns.select(filter, sort))
            QVERIFY2(held->rowIds == expected.rowIds,
                     qPrintable(text + QStringLiteral(" by ") + QLatin1String(spotFieldInfo(sort).name)));
    }
}

// More distinct texts than a column's codes can tell apart, or a blob where a text belongs:
// the column is given up and SQL answers every filter on it, with the same rows.
void SpotColumnsTest::columnThatDoesNotFitFallsBackToSql()
{
    MaintenanceRig rig;
    // Band gets 300 distinct texts and Callsign only seven, so one column overflows while the
    // other fits. Five entries share each minute, which leaves ties for the sort.
    for (int i = 0; i < 300; ++i)
        rig.add({{SpotField::Callsign, QStringLiteral("Q%1").arg(i % 7)},
                 {SpotField::Band, QStringLiteral("B%1").arg(i)},
                 {SpotField::Mode, QStringLiteral("CW")},
                 {SpotField::LastTime, tallyburn::test::utc(2004, 1, 1, 0, i % 60)}});
    QSqlQuery write(rig.store.database());
    // In SQLite a blob never equals a text and sorts after all texts, so a column that took it for
    // a text would select other rows.
    QVERIFY(write.exec(QStringLiteral("UPDATE Spots SET Mode = x'4357' WHERE rowid = 5")));
    QVERIFY(rig.model.requery());
    QTRY_VERIFY(rig.model.columns().isLoaded());

    const QString held = QStringLiteral("(Callsign > 'Q3') AND TRUE");
    // One field that is not held is enough to send the whole filter to SQL, even though Callsign
    // is held.
    const QString bands = QStringLiteral("(Band > 'B150') AND (Callsign < 'q5')");
    const QString modes = QStringLiteral("(Mode = 'CW') OR (Mode > 'C')");
    QVERIFY(rig.model.columns().canEvaluate(FilterExpression::parse(held)));
    QVERIFY(!rig.model.columns().canEvaluate(FilterExpression::parse(bands)));
    QVERIFY(!rig.model.columns().canEvaluate(FilterExpression::parse(modes)));
    for (const QString& text : {held, bands, modes}) {
        for (SpotField sort : sortFields) {
            ViewRows expected;
            QString error;
            QVERIFY2(
                selectViewRows(rig.store.database(), FilterExpression::parse(text), sort, expected, &error),
                qPrintable(error));
            // The grid is compared only after both calls, since between them it still shows the
            // previous text in the new order.
            QVERIFY(rig.model.setSortField(sort));
            QVERIFY(rig.model.applyFilter(text));
            QCOMPARE(rowIdsOf(rig.model), expected.rowIds);
        }
    }
}

// Another file opened in the same run: the columns are those of the new file.
void SpotColumnsTest::newDatabaseIsLoaded()
{
    MaintenanceRig rig;
    rig.add({{SpotField::Callsign, QStringLiteral("QA1")}, {SpotField::Band, QStringLiteral("20M")}});
    rig.add({{SpotField::Callsign, QStringLiteral("QA2")}, {SpotField::Band, QStringLiteral("40M")}});
    QTRY_VERIFY(rig.model.columns().isLoaded());
    QVERIFY(rig.model.applyFilter(QStringLiteral("Band = '20M'")));
    QCOMPARE(rig.model.rowCount(), 1);

    const QString other = rig.folders.home() + QStringLiteral("/Databases/Other.db");
    QVERIFY(rig.store.createSpotDatabase(other));
    rig.store.openSpotdatabase(other);
    QVERIFY(rig.store.isSpotDatabaseOpen());
    QTRY_VERIFY(rig.model.columns().isLoaded());
    // An empty file also counts as loaded. Size 0 shows that the two entries of the first file are
    // gone.
    QCOMPARE(rig.model.columns().size(), qsizetype(0));
    QCOMPARE(rig.model.rowCount(), 0);
    rig.add({{SpotField::Callsign, QStringLiteral("QB1")}, {SpotField::Band, QStringLiteral("20M")}});
    rig.add({{SpotField::Callsign, QStringLiteral("QB2")}, {SpotField::Band, QStringLiteral("20m")}});
    QVERIFY(rig.model.applyFilter(QStringLiteral("Band = '20M'")));
    // "20m" matches '20M' because case is ignored, so both entries are shown.
    QCOMPARE(rig.model.rowCount(), 2);
    // There is no wait here: the two additions must have reached the loaded columns through the
    // notices.
    QCOMPARE(rig.model.columns().size(), qsizetype(2));
}

// The start-up applies the saved filters and the sort order right after the first view; with
// every box checked that is the view already shown, kept equal to a requery by the notices.
void SpotColumnsTest::sameViewAgainIsNotReadAgain()
{
    MaintenanceRig rig;
    Draw draw(11);
    std::vector<qint64> rowIds;
    QVERIFY(recordPass(rig, draw, rowIds, 40));
    QVERIFY(rig.model.applyFilter(QString()));
    // The spies start after the first view, so its own signals are not counted.
    QSignalSpy resets(&rig.model, &QAbstractItemModel::modelReset);
    QSignalSpy requeried(&rig.model, &DisplayModel::requeried);
    QVERIFY(recordPass(rig, draw, rowIds, 20));
    QVERIFY(rig.model.applyFilter(QStringLiteral("TRUE AND TRUE AND TRUE")));
    QVERIFY(rig.model.setSortOrder(SpotField::LastTime));
    // No reset means that the 20 changes since the first view reached the rows through notices
    // alone.
    QCOMPARE(resets.count(), 0);
    // Both calls still announce a requery, one each, although nothing was read again.
    QCOMPARE(requeried.count(), 2);
    ViewRows expected;
    QString error;
    QVERIFY(selectViewRows(rig.store.database(), FilterExpression(), SpotField::LastTime, expected, &error));
    QCOMPARE(rowIdsOf(rig.model), expected.rowIds);

    // Another view is built; the same text read by another date pattern is another view.
    const QString dated = QStringLiteral("LastTime > #02/01/2004#");
    // The text means 2 January by the first pattern and 1 February by the second. The latest drawn
    // time is 2004-01-03 01:29, so only the first can leave rows.
    for (const QString& pattern : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("MM/dd/yyyy")}) {
        // The pattern has to be set before the filter is applied, as the model reads the date by
        // it.
        rig.model.setSpotDatePattern(pattern);
        QVERIFY(rig.model.applyFilter(dated));
        ViewRows view;
        QVERIFY(selectViewRows(rig.store.database(), FilterExpression::parse(dated, pattern),
                               SpotField::LastTime, view, &error));
        QCOMPARE(rowIdsOf(rig.model), view.rowIds);
    }
    // One reset for each pattern: comparing the filter text alone would have taken the second view
    // for the first.
    QCOMPARE(resets.count(), 2);
    QCOMPARE(rig.model.rowCount(), 0); // nothing after the first of February
}

// The model needs an event loop for its loading but no window, so a core application without a
// display is enough.
QTEST_GUILESS_MAIN(SpotColumnsTest)
#include "tst_spotcolumns.moc"
