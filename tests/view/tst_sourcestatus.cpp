// What the status bar shows, without widgets: the sliding count of recent reports on a
// standing clock, which changes of an entry are reports, and how often the counts are
// announced.
#include "support/ManualClock.h"
#include "view/SourceStatus.h"

#include <QSignalSpy>
#include <QTest>

using namespace tallyburn;

// Drives one status object with a hand-set clock and synthetic entries, so time passes only where
// a test moves it and no test has to wait. Data-driven tests check the sliding one-minute count
// and decide which field changes add to it. The others spy on the signals: count changes wait for
// a tick, while source and warning changes are signalled within the call that causes them. The
// metatype declaration lets a spot field be a test data column, and it has to stand at global
// scope.
Q_DECLARE_METATYPE(SpotField)

namespace {

const QDateTime kStart(QDate(2026, 12, 21), QTime(14, 31), Qt::UTC);

// The baseline has a value in most fields the change test alters, so each of its rows is a real
// difference. EU stays unset, so setting it to Y stands for a new area beside NAE.
SpotRecord entry()
{
    SpotRecord r;
    r.set(SpotField::Callsign, QStringLiteral("QA1BC"));
    r.set(SpotField::Frequency, 14025.0);
    r.set(SpotField::FirstTime, kStart);
    r.set(SpotField::LastTime, kStart);
    r.set(SpotField::SpotTime, kStart);
    r.set(SpotField::Notes, QStringLiteral("cq"));
    r.set(SpotField::NAE, QStringLiteral("Y"));
    r.set(SpotField::CountryProgress, QStringLiteral("U"));
    r.set(SpotField::BandWorked, QStringLiteral("N"));
    return r;
}

} // namespace

class TestSourceStatus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportsSlideOutAfterAMinute_data();
    void reportsSlideOutAfterAMinute();
    void onlyReportsOfTheStationCount_data();
    void onlyReportsOfTheStationCount();
    void countsAreAnnouncedAtTheTickOnly();
    void sourcesAndWarningAreAnnouncedAsTheyChange();
};

void TestSourceStatus::reportsSlideOutAfterAMinute_data()
{
    QTest::addColumn<QList<int>>("reportSeconds"); // seconds after the start, in order
    QTest::addColumn<int>("askedAt");
    QTest::addColumn<int>("expected");
    QTest::newRow("all at once") << QList<int>{0, 0, 0} << 0 << 3;
    QTest::newRow("59 seconds old still counts") << QList<int>{0, 30} << 59 << 2;
    QTest::newRow("60 seconds old is out") << QList<int>{0, 30} << 60 << 1;
    // Second 60 falls on the same second of the minute as 0, so the new report must replace the
    // two old ones there: 1, not 3.
    QTest::newRow("the same slot a minute later") << QList<int>{0, 0, 60} << 60 << 1;
    QTest::newRow("after a quiet spell") << QList<int>{0, 10} << 600 << 0;
    // At 62 the ages are 62, 47, 32, 17, 3 and 1 seconds; only the first is out, which leaves 5.
    QTest::newRow("a whole minute of reports") << QList<int>{0, 15, 30, 45, 59, 61} << 62 << 5;
}

void TestSourceStatus::reportsSlideOutAfterAMinute()
{
    QFETCH(QList<int>, reportSeconds);
    QFETCH(int, askedAt);
    QFETCH(int, expected);
    ManualClock clock(kStart);
    SourceStatus status(clock);
    for (int second : reportSeconds) {
        clock.set(kStart.addSecs(second));
        status.onEntryAdded(entry());
    }
    // The count is read with no tick in between, so reports must age by the clock at the moment of
    // asking.
    clock.set(kStart.addSecs(askedAt));
    QCOMPARE(status.reportsLastMinute(), expected);
}

void TestSourceStatus::onlyReportsOfTheStationCount_data()
{
    QTest::addColumn<SpotField>("field");
    // One column carries both times and texts, so the rows wrap each value in a QVariant
    // explicitly; the type streamed in must match the column's.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("report");
    const QDateTime later = kStart.addSecs(60);
    QTest::newRow("a later report") << SpotField::LastTime << QVariant(later) << true;
    QTest::newRow("an older report") << SpotField::FirstTime << QVariant(kStart.addSecs(-120)) << true;
    QTest::newRow("another comment") << SpotField::Notes << QVariant(QStringLiteral("up 2")) << true;
    QTest::newRow("another area") << SpotField::EU << QVariant(QStringLiteral("Y")) << true;
    QTest::newRow("award progress") << SpotField::CountryProgress << QVariant(QStringLiteral("W")) << false;
    QTest::newRow("worked on the band") << SpotField::BandWorked << QVariant(QStringLiteral("Y")) << false;
}

void TestSourceStatus::onlyReportsOfTheStationCount()
{
    QFETCH(SpotField, field);
    QFETCH(QVariant, value);
    QFETCH(bool, report);
    ManualClock clock(kStart);
    SourceStatus status(clock);
    const SpotRecord before = entry();
    SpotRecord after = before;
    after.set(field, value);
    // The two records differ in exactly one field, so the result can be put down to that field
    // alone.
    status.onEntryChanged(before, after);
    QCOMPARE(status.reportsLastMinute(), report ? 1 : 0);
}

void TestSourceStatus::countsAreAnnouncedAtTheTickOnly()
{
    ManualClock clock(kStart);
    SourceStatus status(clock);
    QSignalSpy counts(&status, &SourceStatus::countsChanged);
    // All 500 fall in the same second, so they also expire together later on.
    for (int i = 0; i < 500; ++i)
        status.onEntryAdded(entry());
    status.setEntryCount(500);
    QCOMPARE(counts.size(), 0);
    status.tick();
    QCOMPARE(counts.size(), 1);
    QCOMPARE(status.reportsLastMinute(), 500);
    QCOMPARE(status.entryCount(), qint64(500));
    // Nothing new: no announcement.
    clock.advanceSeconds(1);
    status.tick();
    QCOMPARE(counts.size(), 1);
    // The minute is over: the count falls, the entries stay.
    clock.advanceSeconds(60);
    // The clock now stands 61 seconds after the reports, so the count drops from 500 to 0 and that
    // alone causes the second signal.
    status.tick();
    QCOMPARE(counts.size(), 2);
    QCOMPARE(status.reportsLastMinute(), 0);
}

void TestSourceStatus::sourcesAndWarningAreAnnouncedAsTheyChange()
{
    ManualClock clock(kStart);
    SourceStatus status(clock);
    QSignalSpy sources(&status, &SourceStatus::sourceChanged);
    QSignalSpy warnings(&status, &SourceStatus::warningChanged);
    status.setSource(2, {QStringLiteral("NODE"), true, 6});
    // An identical state is silent, so the four calls here give two signals.
    status.setSource(2, {QStringLiteral("NODE"), true, 6});
    status.setSource(SourceStatus::kIrcSource, {QString(), true, 7});
    // The count itself is one past the last valid index; such a call is ignored without a signal.
    status.setSource(SourceStatus::kSourceCount, {QString(), true, 7}); // no such source
    QCOMPARE(sources.size(), 2);
    QCOMPARE(sources.at(0).at(0).toInt(), 2);
    QCOMPARE(sources.at(1).at(0).toInt(), SourceStatus::kIrcSource);
    QCOMPARE(status.source(2).socketState, 6);

    QVERIFY(!status.hasWarning());
    status.noteErrorLogged();
    // The warning is already up, so a second error signals nothing; the dropped spot below does,
    // as its own count changes.
    status.noteErrorLogged();
    QCOMPARE(warnings.size(), 1);
    status.noteSpotDropped();
    QCOMPARE(warnings.size(), 2);
    QCOMPARE(status.droppedSpots(), 1);
    QVERIFY(status.hasWarning());
}

QTEST_MAIN(TestSourceStatus)
#include "tst_sourcestatus.moc"
