#include "SpotFixture.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>

using namespace tallyburn;
using namespace tallyburn::test;

namespace {

struct WalkResult {
    qint64 match = 0;
    QString prefix;
    qint64 stop = 0; // the first entry outside the window, where the walk ends
};

// The search as the walk is described: from the newest entry backwards, skipping entries
// without a usable LastTime, stopping at the first outside the time window.
WalkResult literalWalk(SpotStore& store, const QString& callsign, const QDateTime& t, qint64 limit,
                       std::optional<double> freq, double freqLimit)
{
    WalkResult result;
    QSqlQuery q(store.database());
    q.setForwardOnly(true);
    q.exec(QStringLiteral(
        "SELECT rowid, Callsign, DXCCPrefix, Frequency, LastTime FROM Spots ORDER BY rowid DESC"));
    const QString c = SpotStore::foldCallsign(callsign);
    bool done = false;
    while (q.next()) {
        if (!TimeWindowIndex::usableMinute(q.value(4)))
            continue;
        const qint64 d = minuteDifference(spotschema::timeFromStored(q.value(4)), t);
        if (std::abs(d) > limit) {
            result.stop = q.value(0).toLongLong();
            break;
        }
        if (done || SpotStore::foldCallsign(q.value(1).toString()) != c)
            continue;
        result.prefix = q.value(2).toString();
        if (!freq || (!q.value(3).isNull() && std::abs(*freq - q.value(3).toDouble()) <= freqLimit)) {
            result.match = freq ? q.value(0).toLongLong() : 0;
            done = true; // the search ends here; the walk goes on only to find its stop
        }
    }
    return result;
}

} // namespace

class TestCombinationSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matchesLiteralWalk_data();
    void matchesLiteralWalk();
};

void TestCombinationSearch::matchesLiteralWalk_data()
{
    // The store's own index has the program's geometry; a second one with tiny blocks and
    // room for few blocks' rows crosses block edges and forgets rows all the time.
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("rememberedBlocks");
    for (quint32 seed : {1u, 7u, 2024u, 99991u}) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1, blocks of 4, one remembered").arg(seed)))
            << seed << 4 << 1;
        QTest::newRow(qPrintable(QStringLiteral("seed %1, blocks of 16, three remembered").arg(seed)))
            << seed << 16 << 3;
    }
}

void TestCombinationSearch::matchesLiteralWalk()
{
    QFETCH(quint32, seed);
    QFETCH(int, blockSize);
    QFETCH(int, rememberedBlocks);
    QRandomGenerator rng(seed);
    SpotFixture f;
    TimeWindowIndex small(blockSize, rememberedBlocks);
    QVERIFY(small.attach(f.store.database()));
    const QDateTime base = utc(2004, 3, 5, 0, 0);
    QStringList calls;
    for (int i = 0; i < 25; ++i)
        calls << QStringLiteral("QA%1X").arg(i);
    calls << QStringLiteral("qa3x"); // same as QA3X without case

    qint64 clockMinute = 0;
    int compared = 0, matched = 0;
    const auto randomLastTime = [&]() -> QVariant {
        const int kind = rng.bounded(100);
        if (kind < 4)
            return QVariant(); // never written
        if (kind < 6)
            return QStringLiteral("");
        if (kind < 7)
            return QStringLiteral("1899-12-30 00:00:00");
        if (kind < 8)
            return QStringLiteral("not a time at all");
        // Mostly near the moving clock, sometimes far behind (a late report of old news).
        const qint64 back = rng.bounded(100) < 98 ? rng.bounded(30) : rng.bounded(400);
        return spotschema::timeToStored(base.addSecs((clockMinute - back) * 60 + rng.bounded(60)));
    };

    for (int step = 0; step < 1500; ++step) {
        clockMinute += rng.bounded(3) == 0 ? 1 : 0;
        QVERIFY(f.store.beginPass());
        const int op = rng.bounded(100);
        QVERIFY(f.store.beginChange());
        if (op < 75 || f.store.entryCount() == 0) {
            SpotRecord r;
            r.set(SpotField::Callsign, calls[rng.bounded(calls.size())]);
            r.set(SpotField::DXCCPrefix, QStringLiteral("P%1").arg(step));
            if (rng.bounded(50) != 0)
                r.set(SpotField::Frequency, 14000.0 + rng.bounded(20) * 0.5);
            SpotRecord stored = r;
            QVERIFY(f.store.addEntry(stored));
            // The text forms the recorder never writes go in raw, past the record type.
            QSqlQuery q(f.store.database());
            q.prepare(QStringLiteral("UPDATE Spots SET LastTime = ? WHERE rowid = ?"));
            const QVariant lastTime = randomLastTime();
            q.addBindValue(lastTime);
            q.addBindValue(stored.rowId);
            QVERIFY(q.exec());
            QVERIFY(f.store.commitChange());
            f.store.endPass();
            // The raw write bypassed the summaries, as a reopened file would: start afresh.
            if (rng.bounded(3) == 0) {
                f.store.entriesDeleted();
                small.invalidate();
            } else {
                small.noteWritten(stored.rowId, lastTime);
                // keep summaries, but tell them about the raw write through an edit
                auto fresh = f.store.fetch(stored.rowId);
                QVERIFY(fresh);
                QVERIFY(f.store.beginChange());
                QVERIFY(f.store.updateEntry(*fresh, *fresh));
                QVERIFY(f.store.commitChange());
            }
        } else if (op < 95) {
            // A combination moves an entry's LastTime forward.
            QSqlQuery q(f.store.database());
            q.exec(QStringLiteral("SELECT max(rowid) FROM Spots"));
            q.next();
            const qint64 top = q.value(0).toLongLong();
            const qint64 rowId = std::max<qint64>(1, top - rng.bounded(300));
            auto before = f.store.fetch(rowId);
            if (before) {
                SpotRecord after = *before;
                after.set(SpotField::LastTime, base.addSecs(clockMinute * 60));
                QVERIFY(f.store.updateEntry(*before, after));
                small.noteWritten(
                    rowId, spotschema::toStored(SpotField::LastTime, after.value(SpotField::LastTime)));
            }
            QVERIFY(f.store.commitChange());
            f.store.endPass();
        } else {
            // Maintenance deletes entries, sometimes the newest, so rowids are reused.
            QSqlQuery q(f.store.database());
            if (rng.bounded(2) == 0)
                q.exec(QStringLiteral("DELETE FROM Spots WHERE rowid IN (SELECT rowid FROM Spots ORDER BY "
                                      "rowid DESC LIMIT 5)"));
            else
                q.exec(QStringLiteral(
                    "DELETE FROM Spots WHERE rowid IN (SELECT rowid FROM Spots ORDER BY rowid LIMIT 40)"));
            QVERIFY(f.store.commitChange());
            f.store.endPass();
            f.store.entriesDeleted();
            small.invalidate();
        }

        for (int k = 0; k < 3; ++k) {
            const QString call = calls[rng.bounded(calls.size())];
            const QDateTime t = base.addSecs((clockMinute - rng.bounded(20)) * 60 + rng.bounded(60));
            const qint64 limit = rng.bounded(10) == 0 ? rng.bounded(5) : 30 + rng.bounded(60);
            std::optional<double> freq;
            if (rng.bounded(20) != 0)
                freq = 14000.0 + rng.bounded(20) * 0.5;
            const double freqLimit = rng.bounded(4);
            const WalkResult expected = literalWalk(f.store, call, t, limit, freq, freqLimit);
            const auto got = f.store.findCombination(call, t, limit, freq, freqLimit);
            QVERIFY(got);
            const qint64 gotMatch = got->entry ? got->entry->rowId : 0;
            QCOMPARE(gotMatch, expected.match);
            QCOMPARE(got->rememberedPrefix, expected.prefix);
            QCOMPARE(small.stopRowId(t, limit), std::optional<qint64>(expected.stop));
            ++compared;
            matched += expected.match ? 1 : 0;
        }
    }
    // The stream must exercise both outcomes to prove anything.
    QVERIFY(matched > compared / 20);
    QVERIFY(matched < compared - compared / 20);
    small.detach();
}

QTEST_GUILESS_MAIN(TestCombinationSearch)
#include "tst_combinationsearch.moc"
