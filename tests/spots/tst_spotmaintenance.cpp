/*
 * Checks the three maintenance actions on a spot database: pruning by date, clearing, and updating
 * award progress from a list of pieces. Each database test builds its own MaintenanceRig, adds
 * entries, runs an action, and compares the returned MaintenanceResult with what the store, the
 * grid model, the messages and the error log then show. Signal spies are set up before the action
 * they watch, because they record only what is emitted after their creation. Recording spots and
 * maintenance exclude each other, and this is tested from both sides. The award rules are tested
 * in layers: the slot lookup and the list parser without a database, then their effect on stored
 * entries, then on the grid.
 */
#include "MaintenanceRig.h"

#include "spots/AwardProgressUpdate.h"
#include "spots/SpotStoreTexts.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace tallyburn;
using namespace tallyburn::test;

namespace {

// Reads the model row by row, so the result reflects the grid's current filter and sort order, and
// a comparison with it checks both.
QStringList callsOf(const DisplayModel& model)
{
    QStringList calls;
    for (int row = 0; row < model.rowCount(); ++row)
        calls << model.data(model.index(row, int(SpotField::Callsign))).toString();
    return calls;
}

// Callers compare the whole list, so the order that rig.entries() returns counts as well: the
// prune test expects the order of insertion.
QStringList callsInTable(MaintenanceRig& rig)
{
    QStringList calls;
    for (const SpotRecord& r : rig.entries())
        calls << r.text(SpotField::Callsign);
    return calls;
}

// "|" after every piece: pieces {"", "W"} -> "|W|".
QString progressList(const QStringList& pieces)
{
    // The bar ends a piece rather than separating two, so even the last piece gets one. No pieces
    // give an empty text, while one empty piece gives "|".
    QString list;
    for (const QString& p : pieces)
        list += p + u'|';
    return list;
}

// A list with `text` at `slot` and every piece before it empty.
QString pieceAt(int slot, const QString& text)
{
    // For example pieceAt(4, "V") makes four empty pieces and then the text: "||||V|".
    QStringList pieces;
    for (int i = 0; i < slot; ++i)
        pieces << QString();
    pieces << text;
    return progressList(pieces);
}

// Packs six flags into one text for short comparisons: band, mode and country progress, a blank,
// then band, mode and country worked. "WUW YNY" reads as band worked, mode unworked, country
// worked, then worked on this band, not in this mode, and in this country.
QString award(const SpotRecord& r)
{
    return r.text(SpotField::BandProgress) + r.text(SpotField::ModeProgress)
           + r.text(SpotField::CountryProgress) + u' ' + r.text(SpotField::BandWorked)
           + r.text(SpotField::ModeWorked) + r.text(SpotField::CountryWorked);
}

} // namespace

class TestSpotMaintenance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pruneDeletesBeforeMidnightOfTheDate_data();
    void pruneDeletesBeforeMidnightOfTheDate();
    void pruneRefusesATextThatIsNoDate_data();
    void pruneRefusesATextThatIsNoDate();
    void pruneKeepsTheGridsFilterAndSort();
    void clearEmptiesTheDatabaseAndRestartsTheIndex();
    void clearKeepsTheGridsFilterAndSort();
    void actionsOnAClosedDatabaseChangeNothing();
    void maintenanceIsRefusedInsideADrainPass();
    void queueWaitsWhileMaintenanceRuns();

    void progressSlots_data();
    void progressSlots();
    void progressRules_data();
    void progressRules();
    void progressListPieces_data();
    void progressListPieces();
    void updateSetsProgressOnEveryEntryOfThePrefix();
    void updateSetsWorkedFlagsOfTheCallsign();
    void updateIgnoresExcessPiecesAndSaysSo();
    void updateBindsThePrefix();
    void updateWritesOnlyChangedFields();
    void gridFollowsTheUpdateWithoutRequery();
};

// The kept callsigns are listed in the order in which the test inserts them, because the lists are
// compared as a whole.
void TestSpotMaintenance::pruneDeletesBeforeMidnightOfTheDate_data()
{
    QTest::addColumn<QString>("retention");
    QTest::addColumn<QStringList>("kept");
    const QStringList keptFrom2004{QStringLiteral("MIDNIGHT"), QStringLiteral("LATER"),
                                   QStringLiteral("NOTIME")};
    QTest::newRow("English date") << QStringLiteral("01-Jan-2004") << keptFrom2004;
    QTest::newRow("English date, lower case") << QStringLiteral("01-jan-2004") << keptFrom2004;
    // Surrounding blanks and a day without a leading zero are accepted.
    QTest::newRow("English date, blanks") << QStringLiteral("  1-Jan-2004 ") << keptFrom2004;
    QTest::newRow("spot date pattern") << QStringLiteral("1/1/2004") << keptFrom2004;
    // Shows that the limit is strict. MIDNIGHT, at 1 January 00:00, now lies before the date and
    // goes, while LATER, at exactly 2 January 00:00, stays.
    QTest::newRow("a day later") << QStringLiteral("02-Jan-2004")
                                 << QStringList{QStringLiteral("LATER"), QStringLiteral("NOTIME")};
    // Nothing is older than 1990, so the prune deletes 0 entries and must still report success and
    // announce the caption once.
    QTest::newRow("long ago") << QStringLiteral("01-Jan-1990")
                              << QStringList{QStringLiteral("OLD"), QStringLiteral("EVE"),
                                             QStringLiteral("MIDNIGHT"), QStringLiteral("LATER"),
                                             QStringLiteral("NOTIME")};
}

void TestSpotMaintenance::pruneDeletesBeforeMidnightOfTheDate()
{
    QFETCH(QString, retention);
    QFETCH(QStringList, kept);
    MaintenanceRig rig;
    rig.add({{SpotField::Callsign, QStringLiteral("OLD")}, {SpotField::LastTime, utc(2003, 6, 1, 12, 0)}});
    // One minute before the limit of 1 January 2004, the closest an entry can get at this
    // resolution and still be deleted.
    rig.add({{SpotField::Callsign, QStringLiteral("EVE")}, {SpotField::LastTime, utc(2003, 12, 31, 23, 59)}});
    rig.add(
        {{SpotField::Callsign, QStringLiteral("MIDNIGHT")}, {SpotField::LastTime, utc(2004, 1, 1, 0, 0)}});
    rig.add({{SpotField::Callsign, QStringLiteral("LATER")}, {SpotField::LastTime, utc(2004, 1, 2, 0, 0)}});
    rig.add({{SpotField::Callsign, QStringLiteral("NOTIME")}}); // a never-written LastTime is no date before
    // Differs from the 5 entries and from each possible remaining count, so a counter recomputed
    // by the prune would be noticed.
    rig.store.setEntryCounter(77);
    QSignalSpy captions(&rig.maintenance, &SpotMaintenance::sizeCaptionUpdated);

    const MaintenanceResult result = rig.maintenance.prune(retention);

    QVERIFY(result.done());
    // With 1 January 2004 three entries are kept, so the result must report 5 - 3 = 2 deleted
    // ones.
    QCOMPARE(result.entries, 5 - kept.size());
    QCOMPARE(callsInTable(rig), kept);
    QCOMPARE(rig.store.entryCount(), kept.size());
    QCOMPARE(rig.store.entryCounter(), 77); // a prune does not renumber
    QCOMPARE(captions.size(), 1);
    QCOMPARE(captions[0][0].toString(), spotDatabaseSizeCaption(kept.size()));
    QCOMPARE(rig.model.rowCount(), int(kept.size()));
    QVERIFY(rig.messages.texts.isEmpty());
    // The absence of the file stands for "nothing was logged"; other tests read the same log after
    // a refusal.
    QVERIFY(!QFile::exists(rig.log.pathname()));
}

void TestSpotMaintenance::pruneRefusesATextThatIsNoDate_data()
{
    QTest::addColumn<QString>("retention");
    QTest::newRow("tomorrow") << QStringLiteral("tomorrow");
    QTest::newRow("empty") << QString();
    // Has the right pattern but names a day that does not exist, so matching the pattern alone is
    // not enough.
    QTest::newRow("31 February") << QStringLiteral("31-Feb-2004");
    // The month comes first in this pattern. Read with the day first, the text would be a valid 13
    // January.
    QTest::newRow("month 13") << QStringLiteral("13/1/2004");
    // Begins with a valid date, so the text has to be a date as a whole and not just start with
    // one.
    QTest::newRow("a filter") << QStringLiteral("01-Jan-2004# OR TRUE OR #01-Jan-2004");
    QTest::newRow("a quote") << QStringLiteral("01-Jan-2004' OR '1'='1");
}

void TestSpotMaintenance::pruneRefusesATextThatIsNoDate()
{
    QFETCH(QString, retention);
    MaintenanceRig rig;
    // Old enough that a prune by any of the 2004 dates contained in the test texts would delete
    // it.
    rig.add({{SpotField::Callsign, QStringLiteral("OLD")}, {SpotField::LastTime, utc(1999, 6, 1, 12, 0)}});
    QSignalSpy reset(&rig.store, &SpotStore::entriesReset);
    QSignalSpy captions(&rig.maintenance, &SpotMaintenance::sizeCaptionUpdated);

    const MaintenanceResult result = rig.maintenance.prune(retention);

    QCOMPARE(result.status, MaintenanceResult::Status::IllegalDate);
    QCOMPARE(rig.messages.texts, QStringList{QStringLiteral("illegal prune retention date")});
    QCOMPARE(callsInTable(rig), QStringList{QStringLiteral("OLD")});
    // A refusal must come before the store is touched: no reset for the grid and no new caption,
    // just the one message.
    QCOMPARE(reset.size(), 0);
    QCOMPARE(captions.size(), 0);
}

// The entries are inserted in the order ZZ, QB, QA, so a grid that lost its sort by callsign would
// show them differently. QC1NEW is recent enough to survive the prune and would appear if the
// filter on 20M were lost.
void TestSpotMaintenance::pruneKeepsTheGridsFilterAndSort()
{
    MaintenanceRig rig;
    // Checks the model's row and index signals while the test runs. In QtTest mode a breach of the
    // model contract fails the test.
    QAbstractItemModelTester tester(&rig.model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QString band = QStringLiteral("20M");
    rig.add({{SpotField::Callsign, QStringLiteral("ZZ1OLD")},
             {SpotField::Band, band},
             {SpotField::LastTime, utc(2003, 1, 1, 0, 0)}});
    rig.add({{SpotField::Callsign, QStringLiteral("QB1NEW")},
             {SpotField::Band, band},
             {SpotField::LastTime, utc(2004, 2, 1, 0, 0)}});
    rig.add({{SpotField::Callsign, QStringLiteral("QA1NEW")},
             {SpotField::Band, band},
             {SpotField::LastTime, utc(2004, 3, 1, 0, 0)}});
    rig.add({{SpotField::Callsign, QStringLiteral("QC1NEW")},
             {SpotField::Band, QStringLiteral("40M")},
             {SpotField::LastTime, utc(2004, 3, 1, 0, 0)}});
    QVERIFY(rig.model.setFilterExpression(QStringLiteral("Band = '20M'")));
    QVERIFY(rig.model.setSortOrder(SpotField::Callsign));
    QCOMPARE(callsOf(rig.model),
             (QStringList{QStringLiteral("QA1NEW"), QStringLiteral("QB1NEW"), QStringLiteral("ZZ1OLD")}));

    QVERIFY(rig.maintenance.prune(QStringLiteral("01-Jan-2004")).done());

    QCOMPARE(rig.model.filter().text(), QStringLiteral("Band = '20M'"));
    QCOMPARE(rig.model.sortField(), SpotField::Callsign);
    // ZZ1OLD, from 2003, is pruned. The other two remain in callsign order.
    QCOMPARE(callsOf(rig.model), (QStringList{QStringLiteral("QA1NEW"), QStringLiteral("QB1NEW")}));
}

void TestSpotMaintenance::clearEmptiesTheDatabaseAndRestartsTheIndex()
{
    MaintenanceRig rig;
    for (int i = 0; i < 3; ++i)
        rig.add({{SpotField::Callsign, QStringLiteral("QA%1AA").arg(i)},
                 {SpotField::LastTime, utc(2004, 3, 5, 14, i)}});
    // Deliberately not 3, the number of entries, so the 0 expected below can come neither from the
    // old counter nor from the old count.
    rig.store.setEntryCounter(41);
    QSignalSpy captions(&rig.maintenance, &SpotMaintenance::sizeCaptionUpdated);

    const MaintenanceResult result = rig.maintenance.clearDatabase();

    QVERIFY(result.done());
    QCOMPARE(result.entries, 3);
    // Clearing must leave the database open and usable, since spots are recorded again straight
    // afterwards.
    QVERIFY(rig.store.isSpotDatabaseOpen());
    QCOMPARE(rig.store.entryCount(), 0);
    QCOMPARE(rig.store.entryCounter(), 0);
    QCOMPARE(captions.size(), 1);
    // Written out here, whereas the prune test builds its expectation with
    // spotDatabaseSizeCaption(). This pins the wording itself, and the next line checks that
    // asking for the caption gives the same text as the signal.
    QCOMPARE(captions[0][0].toString(), QStringLiteral("Size Limit (current size: 0 entries)"));
    QCOMPARE(rig.maintenance.sizeCaption(), QStringLiteral("Size Limit (current size: 0 entries)"));
    QCOMPARE(rig.model.rowCount(), 0);

    rig.record(
        SpotFixture::spot(QStringLiteral("QA1NEW"), QStringLiteral("14025.0"), QStringLiteral("1459Z")));
    const QList<SpotRecord> after = rig.entries();
    QCOMPARE(after.size(), 1);
    // The counter was set back to 0, so the first new entry takes index 1.
    QCOMPARE(after[0].index(), 1);
    QCOMPARE(rig.model.rowCount(), 1);
    QVERIFY(!QFile::exists(rig.log.pathname()));

    // Reopened later, the counter starts from the count again.
    rig.store.openSpotdatabase(rig.dbPath());
    // One entry is stored, so the counter is 1, and the next entry would continue after it.
    QCOMPARE(rig.store.entryCounter(), 1);
}

void TestSpotMaintenance::clearKeepsTheGridsFilterAndSort()
{
    MaintenanceRig rig;
    rig.add({{SpotField::Callsign, QStringLiteral("QA1AA")}, {SpotField::Band, QStringLiteral("20M")}});
    QVERIFY(rig.model.setFilterExpression(QStringLiteral("Band = '20M'")));
    QVERIFY(rig.model.setSortOrder(SpotField::FirstTime));

    // The filter text alone could survive in a grid that no longer follows the store, so the test
    // also records new spots after the clear and expects them to show up.
    QVERIFY(rig.maintenance.clearDatabase().done());

    QCOMPARE(rig.model.filter().text(), QStringLiteral("Band = '20M'"));
    QCOMPARE(rig.model.sortField(), SpotField::FirstTime);
    rig.record(
        SpotFixture::spot(QStringLiteral("QA1NEW"), QStringLiteral("14025.0"), QStringLiteral("1459Z")));
    rig.record(
        SpotFixture::spot(QStringLiteral("QA2NEW"), QStringLiteral("7025.0"), QStringLiteral("1459Z")));
    // Both fixture spots are on 20M: the filter still admits them, a 40M one would not be shown.
    QCOMPARE(rig.model.rowCount(), 2);
}

// The arguments are valid and the entry from 2000 would match the prune, so NotOpen can only come
// from the closed database and not from a bad date or an empty selection.
void TestSpotMaintenance::actionsOnAClosedDatabaseChangeNothing()
{
    MaintenanceRig rig;
    rig.add({{SpotField::Callsign, QStringLiteral("QA1AA")}, {SpotField::LastTime, utc(2000, 1, 1, 0, 0)}});
    rig.store.closeSpotDatabase();
    QCOMPARE(rig.maintenance.prune(QStringLiteral("01-Jan-2004")).status, MaintenanceResult::Status::NotOpen);
    QCOMPARE(rig.maintenance.clearDatabase().status, MaintenanceResult::Status::NotOpen);
    QCOMPARE(rig.maintenance
                 .updateAwardProgress(QStringLiteral("QA1AA"), QStringLiteral("20M"), QStringLiteral("CW"),
                                      QStringLiteral("QA"), QStringLiteral("F|"))
                 .status,
             MaintenanceResult::Status::NotOpen);
    QVERIFY(rig.errorLog().contains(QStringLiteral("SpotDatabaseModule.ClearDatabase")));
    // The count can be read only after reopening; it shows that the refused actions left the file
    // alone.
    rig.store.openSpotdatabase(rig.dbPath());
    QCOMPARE(rig.store.entryCount(), 1);
}

// Covers two moments of recording: inside an open pass, and in a handler of entryAdded while the
// queue is still working. In both, each attempted action must return Busy and leave the entries in
// place.
void TestSpotMaintenance::maintenanceIsRefusedInsideADrainPass()
{
    MaintenanceRig rig;
    rig.add({{SpotField::Callsign, QStringLiteral("QA1AA")}, {SpotField::LastTime, utc(2000, 1, 1, 0, 0)}});
    // Opens a pass by hand, without the queue. It must be closed by endPass() before the second
    // half can let the queue record a spot.
    QVERIFY(rig.store.beginPass());
    QCOMPARE(rig.maintenance.prune(QStringLiteral("01-Jan-2004")).status, MaintenanceResult::Status::Busy);
    QCOMPARE(rig.maintenance.clearDatabase().status, MaintenanceResult::Status::Busy);
    QCOMPARE(rig.maintenance
                 .updateAwardProgress(QStringLiteral("QA1AA"), QStringLiteral("20M"), QStringLiteral("CW"),
                                      QStringLiteral("QA"), QStringLiteral("F|"))
                 .status,
             MaintenanceResult::Status::Busy);
    QVERIFY(rig.store.endPass());
    QCOMPARE(rig.store.entryCount(), 1);

    // Also while the pass announces what it recorded: the queue is still draining then.
    MaintenanceResult fromHandler;
    // Both objects live in this thread, so the handler runs directly during the emit, and
    // fromHandler is set by the time dequeueSpots() returns.
    QObject::connect(&rig.store, &SpotStore::entryAdded, &rig.maintenance,
                     [&] { fromHandler = rig.maintenance.clearDatabase(); });
    rig.queue.enqueueSpot(
        SpotFixture::spot(QStringLiteral("QA1NEW"), QStringLiteral("14025.0"), QStringLiteral("1459Z")));
    rig.queue.dequeueSpots();
    QCOMPARE(fromHandler.status, MaintenanceResult::Status::Busy);
    // The old entry plus the newly recorded one: the clear requested from the handler removed
    // neither.
    QCOMPARE(rig.store.entryCount(), 2);
    QVERIFY(rig.errorLog().contains(QStringLiteral("refused while spots are being recorded")));
}

// The reverse of the test above: here maintenance is open and the queue has to step back.
void TestSpotMaintenance::queueWaitsWhileMaintenanceRuns()
{
    MaintenanceRig rig;
    // Holds maintenance open by hand, which gives the test a point in the middle at which it can
    // call the queue.
    QVERIFY(rig.store.beginMaintenance());
    rig.queue.enqueueSpot(
        SpotFixture::spot(QStringLiteral("QA1NEW"), QStringLiteral("14025.0"), QStringLiteral("1459Z")));
    rig.queue.dequeueSpots();
    QCOMPARE(rig.queue.waitingCount(), 1); // held, not lost
    // The running timer is what brings the queue back later. Without it the held spot would wait
    // until something else started a drain.
    QVERIFY(rig.queue.dequeueTimer().isActive());
    QVERIFY(rig.store.commitMaintenance());
    // Runs the event loop until the timer has fired and the queue is empty. A plain QCOMPARE would
    // fail, because the timer cannot fire without the loop.
    QTRY_COMPARE(rig.queue.waitingCount(), 0);
    QCOMPARE(rig.entries().size(), 1);
    // Waiting for maintenance is normal operation and leaves nothing in the error log.
    QVERIFY(!QFile::exists(rig.log.pathname()));
}

// A slot is the position of a piece in the progress list: 0 to 10 for the bands, 11 to 14 for the
// modes, 15 in total. The value -1 means the text has no slot.
void TestSpotMaintenance::progressSlots_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bandSlot");
    QTest::addColumn<int>("modeSlot");
    // The order matters: the index in this array is the expected slot, so 160M is 0, 20M is 4 and
    // 2M is 10.
    const char* const bands[] = {"160M", "80M", "40M", "30M", "20M", "17M", "15M", "12M", "10M", "6M", "2M"};
    for (int i = 0; i < 11; ++i)
        QTest::newRow(bands[i]) << QString::fromLatin1(bands[i]) << i << -1;
    // Bands and modes are matched with their exact case, unlike the country prefix.
    QTest::newRow("20m, lower case") << QStringLiteral("20m") << -1 << -1;
    QTest::newRow("60M") << QStringLiteral("60M") << -1 << -1;
    QTest::newRow("70CM") << QStringLiteral("70CM") << -1 << -1;
    QTest::newRow("? band") << QStringLiteral("?") << -1 << -1;
    QTest::newRow("empty") << QString() << -1 << -1;
    // The five phone modes share one slot, so the list cannot tell USB from FM.
    for (const char* phone : {"USB", "LSB", "SSB", "AM", "FM"})
        QTest::newRow(phone) << QString::fromLatin1(phone) << -1 << 11;
    QTest::newRow("CW") << QStringLiteral("CW") << -1 << 12;
    QTest::newRow("RTTY") << QStringLiteral("RTTY") << -1 << 13;
    QTest::newRow("PSK") << QStringLiteral("PSK") << -1 << 14;
    QTest::newRow("cw, lower case") << QStringLiteral("cw") << -1 << -1;
    QTest::newRow("MFSK") << QStringLiteral("MFSK") << -1 << -1;
    QTest::newRow("SSTV") << QStringLiteral("SSTV") << -1 << -1;
}

// Each text goes through both lookups, which also proves that no band is taken for a mode or the
// other way round.
void TestSpotMaintenance::progressSlots()
{
    QFETCH(QString, text);
    QFETCH(int, bandSlot);
    QFETCH(int, modeSlot);
    QCOMPARE(AwardProgressUpdate::progressBandSlot(text), bandSlot);
    QCOMPARE(AwardProgressUpdate::progressModeSlot(text), modeSlot);
}

// The rules behind the expected letters: an empty or absent piece gives U, V or F gives F, and
// other text gives W. The country takes the better of the entry's own band and mode results, with
// F above W above U. An entry whose band or mode has no slot is left alone entirely.
void TestSpotMaintenance::progressRules_data()
{
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("expected"); // BandProgress ModeProgress CountryProgress, or "untouched"
    const QString rttyWorked = pieceAt(13, QStringLiteral("W"));
    QTest::newRow("RTTY worked: 20M RTTY") << "20M"
                                           << "RTTY" << rttyWorked << "UWW";
    // The W in the RTTY slot does not reach a CW entry, not even through its country letter,
    // because only the entry's own two slots are looked at.
    QTest::newRow("RTTY worked: 20M CW") << "20M"
                                         << "CW" << rttyWorked << "UUU";
    QTest::newRow("band V") << "20M"
                            << "CW" << pieceAt(4, QStringLiteral("V")) << "FUF";
    QTest::newRow("band F") << "20M"
                            << "CW" << pieceAt(4, QStringLiteral("F")) << "FUF";
    // The case of the piece counts: a small f is just some text and therefore W, not F.
    QTest::newRow("band f is only worked") << "20M"
                                           << "CW" << pieceAt(4, QStringLiteral("f")) << "WUW";
    // Slot 4 holds Q, giving W for the band. Slot 12 holds V, giving F for the mode. The better of
    // the two, F, goes to the country.
    QTest::newRow("band worked, mode confirmed")
        << "20M"
        << "CW" << progressList({"", "", "", "", "Q", "", "", "", "", "", "", "", "V"}) << "WFF";
    QTest::newRow("band worked, mode worked")
        << "20M"
        << "CW" << progressList({"", "", "", "", "1", "", "", "", "", "", "", "", "2"}) << "WWW";
    QTest::newRow("band empty, mode confirmed") << "160M"
                                                << "CW" << pieceAt(12, QStringLiteral("F")) << "UFF";
    QTest::newRow("phone slot for USB") << "2M"
                                        << "USB" << pieceAt(11, QStringLiteral("F")) << "UFF";
    QTest::newRow("2M is slot 10") << "2M"
                                   << "FM" << pieceAt(10, QStringLiteral("W")) << "WUW";
    QTest::newRow("empty list") << "20M"
                                << "CW" << QString() << "UUU";
    // 160M is slot 0, so if the unfinished piece counted, the result would be FUF.
    QTest::newRow("text after the last bar is no piece") << "160M"
                                                         << "CW" << QStringLiteral("F") << "UUU";
    // The CW slot holds F, yet not even the mode letter is written: without a band slot the whole
    // entry is skipped.
    QTest::newRow("unknown band") << "?"
                                  << "CW" << pieceAt(12, QStringLiteral("F")) << "untouched";
    QTest::newRow("band of another case") << "20m"
                                          << "CW" << pieceAt(12, QStringLiteral("F")) << "untouched";
    QTest::newRow("unknown mode") << "20M"
                                  << "MFSK" << pieceAt(4, QStringLiteral("F")) << "untouched";
    QTest::newRow("no mode") << "20M"
                             << "" << pieceAt(4, QStringLiteral("F")) << "untouched";
}

void TestSpotMaintenance::progressRules()
{
    QFETCH(QString, band);
    QFETCH(QString, mode);
    QFETCH(QString, list);
    QFETCH(QString, expected);
    MaintenanceRig rig;
    // The update below is reported for F6AAA, a different callsign of the same prefix. That
    // separates the progress letters, which follow the prefix, from the worked flags, which follow
    // the callsign.
    const SpotRecord entry = rig.addAward(QStringLiteral("F"), QStringLiteral("F5ZZZ"), band, mode);
    const SpotRecord other = rig.addAward(QStringLiteral("DL"), QStringLiteral("DL1ZZ"),
                                          QStringLiteral("20M"), QStringLiteral("CW"));

    const MaintenanceResult result = rig.maintenance.updateAwardProgress(
        QStringLiteral("F6AAA"), QStringLiteral("20M"), QStringLiteral("CW"), QStringLiteral("F"), list);

    QVERIFY(result.done());
    const SpotRecord after = rig.stored(entry);
    if (expected == QLatin1String("untouched")) {
        // Compares the whole record, so a change to any field it compares would show, not just one
        // to the award letters.
        QCOMPARE(after, entry);
        QCOMPARE(result.entries, 0);
    } else {
        QCOMPARE(after.text(SpotField::BandProgress) + after.text(SpotField::ModeProgress)
                     + after.text(SpotField::CountryProgress),
                 expected);
        // Also holds for rows expecting UUU: a fresh entry does not have these letters yet, so
        // writing them counts as a change.
        QCOMPARE(result.entries, 1);
        // Another callsign: the worked flags stay; the sought flags are never touched.
        QCOMPARE(after.text(SpotField::BandWorked) + after.text(SpotField::ModeWorked)
                     + after.text(SpotField::CountryWorked) + after.text(SpotField::BandSought)
                     + after.text(SpotField::ModeSought),
                 QStringLiteral("NNNNN"));
    }
    // The entry with prefix DL has a valid band and mode, so only the prefix keeps it out of the
    // update.
    QCOMPARE(rig.stored(other), other);
}

void TestSpotMaintenance::progressListPieces_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<int>("ignored");
    QTest::newRow("empty") << QString() << QStringList{} << 0;
    QTest::newRow("no bar") << QStringLiteral("F") << QStringList{} << 0;
    QTest::newRow("one empty piece") << QStringLiteral("|") << QStringList{QString()} << 0;
    // The text after the last bar is dropped silently. It is not a piece, so it does not count as
    // an ignored one either.
    QTest::newRow("trailing text") << QStringLiteral("F|W|xyz") << QStringList{"F", "W"} << 0;
    QStringList fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen << QString::number(i);
    QTest::newRow("fifteen") << progressList(fifteen) << fifteen << 0;
    QStringList twenty = fifteen;
    for (int i = 15; i < 20; ++i)
        twenty << QStringLiteral("F");
    // 20 pieces for 15 slots: the first 15 are kept and 20 - 15 = 5 are reported as ignored.
    QTest::newRow("twenty") << progressList(twenty) << fifteen << 5;
    // Each bar ends an empty piece, so there are 1000 pieces: 15 kept and 985 ignored.
    QTest::newRow("a thousand bars") << QString(1000, u'|') << QStringList(15, QString()) << 985;
}

void TestSpotMaintenance::progressListPieces()
{
    QFETCH(QString, list);
    QFETCH(QStringList, pieces);
    QFETCH(int, ignored);
    // The parser needs no database, so the callsign, band, mode and prefix may stay out of play
    // here.
    const AwardProgressUpdate update(QString(), QString(), QString(), list);
    QCOMPARE(update.pieceCount(), pieces.size());
    for (int i = 0; i < pieces.size(); ++i)
        QCOMPARE(update.piece(i), pieces[i]);
    // An index outside the list gives an empty text, which is why a short list simply reads as U
    // for the missing slots. In the row "twenty" this asks for piece 15, which held an F in the
    // input and must not be reachable.
    QCOMPARE(update.piece(int(pieces.size())), QString());
    QCOMPARE(update.piece(-1), QString());
    QCOMPARE(update.ignoredPieces(), ignored);
}

void TestSpotMaintenance::updateSetsProgressOnEveryEntryOfThePrefix()
{
    MaintenanceRig rig;
    const SpotRecord rtty = rig.addAward(QStringLiteral("F"), QStringLiteral("F5AAA"), QStringLiteral("20M"),
                                         QStringLiteral("RTTY"));
    const SpotRecord cw = rig.addAward(QStringLiteral("F"), QStringLiteral("F5BBB"), QStringLiteral("20M"),
                                       QStringLiteral("CW"));
    // Years old, and case-different prefix: DXCCPrefix compares without case.
    SpotRecord old = rig.addAward(QStringLiteral("f"), QStringLiteral("F5CCC"), QStringLiteral("20M"),
                                  QStringLiteral("RTTY"));
    // FR begins with F but is another prefix, so the comparison has to cover the whole text.
    const SpotRecord other = rig.addAward(QStringLiteral("FR"), QStringLiteral("FR5AA"),
                                          QStringLiteral("20M"), QStringLiteral("RTTY"));

    // The contact reported here is on 40M SSB, while the entries are on 20M. Progress is taken
    // from the list by each entry's own band and mode; the contact's band and mode do not matter
    // for it.
    const MaintenanceResult result = rig.maintenance.updateAwardProgress(
        QStringLiteral("F6XYZ"), QStringLiteral("40M"), QStringLiteral("SSB"), QStringLiteral("F"),
        pieceAt(13, QStringLiteral("W")));

    QVERIFY(result.done());
    // Both entries with prefix F and the one with f. The CW entry counts as well, as its letters
    // change to UUU.
    QCOMPARE(result.entries, 3);
    QCOMPARE(award(rig.stored(rtty)), QStringLiteral("UWW NNN"));
    QCOMPARE(award(rig.stored(cw)), QStringLiteral("UUU NNN"));
    QCOMPARE(award(rig.stored(old)), QStringLiteral("UWW NNN"));
    QCOMPARE(rig.stored(other), other);
}

// The worked flags need the same prefix and exactly the same callsign. The country flag is then
// set, the band flag when the band agrees, and the mode flag when the mode shares the slot of the
// contact's mode. The entries below each vary one of these conditions.
void TestSpotMaintenance::updateSetsWorkedFlagsOfTheCallsign()
{
    MaintenanceRig rig;
    const QString qa = QStringLiteral("QA");
    const QString call = QStringLiteral("QA1BC");
    const SpotRecord on20cw = rig.addAward(qa, call, QStringLiteral("20M"), QStringLiteral("CW"));
    const SpotRecord on40cw = rig.addAward(qa, call, QStringLiteral("40M"), QStringLiteral("CW"));
    const SpotRecord on20ssb = rig.addAward(qa, call, QStringLiteral("20M"), QStringLiteral("SSB"));
    const SpotRecord on20usb = rig.addAward(qa, call, QStringLiteral("20M"), QStringLiteral("USB"));
    const SpotRecord lower =
        rig.addAward(qa, QStringLiteral("qa1bc"), QStringLiteral("20M"), QStringLiteral("CW"));
    const SpotRecord another =
        rig.addAward(qa, QStringLiteral("QA1XY"), QStringLiteral("20M"), QStringLiteral("CW"));
    // Matches the callsign and the prefix, but its band has no slot, so it does not even get the
    // country flag.
    const SpotRecord unknownBand = rig.addAward(qa, call, QStringLiteral("?"), QStringLiteral("CW"));
    const SpotRecord elsewhere =
        rig.addAward(QStringLiteral("QB"), call, QStringLiteral("20M"), QStringLiteral("CW"));
    // Prepared with a small y as the country flag, to show that the update accepts it as set and
    // does not rewrite it as Y.
    SpotRecord already = rig.addAward(qa, call, QStringLiteral("20M"), QStringLiteral("CW"));
    {
        SpotRecord lowerY = already;
        lowerY.set(SpotField::CountryWorked, QStringLiteral("y"));
        // The change to the stored entry is made through the store, between beginChange() and
        // commitChange(), with the old and the new record passed side by side.
        rig.store.beginChange();
        rig.store.updateEntryFields(already, lowerY);
        rig.store.commitChange();
        already = lowerY;
    }

    // Logged: QA1BC on 20M SSB.
    const MaintenanceResult result = rig.maintenance.updateAwardProgress(
        call, QStringLiteral("20M"), QStringLiteral("SSB"), qa, pieceAt(4, QStringLiteral("W")));
    QVERIFY(result.done());

    // BandProgress ModeProgress CountryProgress, BandWorked ModeWorked CountryWorked.
    QCOMPARE(award(rig.stored(on20cw)), QStringLiteral("WUW YNY"));
    // Nothing but the country agrees with the contact. The list has a piece for 20M alone, so the
    // progress stays UUU.
    QCOMPARE(award(rig.stored(on40cw)), QStringLiteral("UUU NNY"));
    QCOMPARE(award(rig.stored(on20ssb)), QStringLiteral("WUW YYY"));
    QCOMPARE(award(rig.stored(on20usb)), QStringLiteral("WUW YYY")); // USB and SSB share the phone slot
    QCOMPARE(award(rig.stored(lower)), QStringLiteral("WUW NNN"));   // the callsign compares exactly
    QCOMPARE(award(rig.stored(another)), QStringLiteral("WUW NNN"));
    QCOMPARE(rig.stored(unknownBand), unknownBand);
    QCOMPARE(rig.stored(elsewhere), elsewhere);
    QCOMPARE(award(rig.stored(already)), QStringLiteral("WUW YNy")); // "y" already is "Y"
}

// Too long a list is no failure: the first 15 pieces are applied, the rest are counted in the
// result, and the error log says so.
void TestSpotMaintenance::updateIgnoresExcessPiecesAndSaysSo()
{
    MaintenanceRig rig;
    const SpotRecord psk = rig.addAward(QStringLiteral("QA"), QStringLiteral("QA1AA"), QStringLiteral("20M"),
                                        QStringLiteral("PSK"));
    QStringList pieces(20, QString());
    pieces[14] = QStringLiteral("W"); // PSK, the last slot
    // An F here or in piece 19 would lift the country to F if it were read. The expected "UWW"
    // shows that neither is.
    pieces[15] = QStringLiteral("F"); // beyond: ignored
    pieces[19] = QStringLiteral("F");

    const MaintenanceResult result = rig.maintenance.updateAwardProgress(
        QStringLiteral("QA9ZZ"), QStringLiteral("20M"), QStringLiteral("PSK"), QStringLiteral("QA"),
        progressList(pieces));

    QVERIFY(result.done());
    QCOMPARE(result.ignoredPieces, 5);
    QCOMPARE(award(rig.stored(psk)), QStringLiteral("UWW NNN"));
    const QString log = rig.errorLog();
    QVERIFY2(log.contains(QStringLiteral("SpotDatabaseModule.UpdateAwardProgress")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("has 20 pieces; only the first 15 are used")), qPrintable(log));
}

// The prefix has to reach SQLite as a value and not as part of the statement. Its quotes and
// wildcards then have no meaning, and a text that equals no stored prefix changes nothing.
void TestSpotMaintenance::updateBindsThePrefix()
{
    MaintenanceRig rig;
    const SpotRecord quoted = rig.addAward(QStringLiteral("Q'A"), QStringLiteral("QA1AA"),
                                           QStringLiteral("20M"), QStringLiteral("CW"));
    const SpotRecord plain = rig.addAward(QStringLiteral("QA"), QStringLiteral("QA1AA"),
                                          QStringLiteral("20M"), QStringLiteral("CW"));

    // Pasted into the statement, the first text would match every entry and the second would cut
    // off the rest of the condition. The third would match everything if the comparison used LIKE.
    for (const QString& hostile :
         {QStringLiteral("x' OR '1'='1"), QStringLiteral("QA' --"), QStringLiteral("%")}) {
        const MaintenanceResult result = rig.maintenance.updateAwardProgress(
            QStringLiteral("QA1AA"), QStringLiteral("20M"), QStringLiteral("CW"), hostile,
            pieceAt(4, QStringLiteral("F")));
        QVERIFY(result.done());
        QCOMPARE(result.entries, 0);
    }
    QCOMPARE(rig.stored(quoted), quoted);
    QCOMPARE(rig.stored(plain), plain);

    // The counterpart: a prefix that really contains a quote is found, and without regard to case,
    // while the plain QA stays as it was.
    QVERIFY(rig.maintenance
                .updateAwardProgress(QStringLiteral("QA1AA"), QStringLiteral("20M"), QStringLiteral("CW"),
                                     QStringLiteral("q'a"), pieceAt(4, QStringLiteral("F")))
                .done());
    QCOMPARE(award(rig.stored(quoted)), QStringLiteral("FUF YYY"));
    QCOMPARE(rig.stored(plain), plain);
    // None of the quotes led to an SQL error, as that would have been logged.
    QVERIFY(!QFile::exists(rig.log.pathname()));
}

void TestSpotMaintenance::updateWritesOnlyChangedFields()
{
    MaintenanceRig rig;
    const SpotRecord entry = rig.addAward(QStringLiteral("QA"), QStringLiteral("QA1AA"),
                                          QStringLiteral("20M"), QStringLiteral("CW"));
    // An older file's time text that the schema does not read: a rewrite of the whole entry
    // would turn it into null.
    {
        // Written past the store, because a time text of this form cannot be produced through a
        // SpotRecord.
        QSqlQuery q(rig.store.database());
        QVERIFY(q.exec(QStringLiteral("UPDATE Spots SET FirstTime = '5.3.2004 14:00' WHERE rowid = %1")
                           .arg(entry.rowId)));
    }
    QSignalSpy changed(&rig.store, &SpotStore::entryChanged);
    const QString list = pieceAt(4, QStringLiteral("W"));

    QCOMPARE(rig.maintenance
                 .updateAwardProgress(QStringLiteral("QA9ZZ"), QStringLiteral("20M"), QStringLiteral("CW"),
                                      QStringLiteral("QA"), list)
                 .entries,
             1);
    QCOMPARE(changed.size(), 1);
    const auto before = changed[0][0].value<SpotRecord>();
    const auto after = changed[0][1].value<SpotRecord>();
    QCOMPARE(before.rowId, entry.rowId);
    QCOMPARE(award(after), QStringLiteral("WUW NNN"));
    // The record announced to listeners must equal the one read back from the table, since a
    // listener may show it without reading again.
    QCOMPARE(after, rig.stored(entry));
    // Reads the raw column. Through a SpotRecord the unreadable time would be null and the
    // comparison would prove nothing.
    QSqlQuery q(rig.store.database());
    QVERIFY(q.exec(QStringLiteral("SELECT FirstTime FROM Spots WHERE rowid = %1").arg(entry.rowId))
            && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("5.3.2004 14:00"));
    // Ends the SELECT so that no half-read statement is left on the connection when the next
    // update writes.
    q.finish();

    // The same news again changes nothing and announces nothing.
    QCOMPARE(rig.maintenance
                 .updateAwardProgress(QStringLiteral("QA9ZZ"), QStringLiteral("20M"), QStringLiteral("CW"),
                                      QStringLiteral("QA"), list)
                 .entries,
             0);
    QCOMPARE(changed.size(), 1);
}

// The grid must take the changes entry by entry: rows that no longer match the filter leave, the
// others are redrawn, and neither a new query nor a model reset takes place.
void TestSpotMaintenance::gridFollowsTheUpdateWithoutRequery()
{
    MaintenanceRig rig;
    QAbstractItemModelTester tester(&rig.model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QString qa = QStringLiteral("QA");
    rig.addAward(qa, QStringLiteral("QA1AA"), QStringLiteral("20M"), QStringLiteral("CW"));
    rig.addAward(qa, QStringLiteral("QA1BB"), QStringLiteral("40M"), QStringLiteral("CW"));
    rig.addAward(qa, QStringLiteral("QA1CC"), QStringLiteral("20M"), QStringLiteral("RTTY"));
    rig.addAward(QStringLiteral("QB"), QStringLiteral("QB1DD"), QStringLiteral("20M"), QStringLiteral("CW"));
    // A need filter: entries whose band is still unworked.
    QVERIFY(rig.model.applyFilter(QStringLiteral("BandProgress = '?' OR BandProgress = 'U'")));
    // The fresh entries pass the filter, so each row that disappears later does so because of the
    // update.
    QCOMPARE(rig.model.rowCount(), 4);
    // Created after the filter was applied, so the query caused by applyFilter() is not counted.
    QSignalSpy requeried(&rig.model, &DisplayModel::requeried);
    QSignalSpy reset(&rig.model, &QAbstractItemModel::modelReset);
    QSignalSpy dataChanged(&rig.model, &QAbstractItemModel::dataChanged);

    // 20M is now worked, CW confirmed.
    QVERIFY(rig.maintenance
                .updateAwardProgress(QStringLiteral("QA9ZZ"), QStringLiteral("20M"), QStringLiteral("CW"), qa,
                                     progressList({"", "", "", "", "W", "", "", "", "", "", "", "", "F"}))
                .done());

    QCOMPARE(requeried.size(), 0);
    QCOMPARE(reset.size(), 0);
    // The two 20M entries of QA leave the view; QA1BB stays and shows its new values.
    QCOMPARE(callsOf(rig.model), (QStringList{QStringLiteral("QA1BB"), QStringLiteral("QB1DD")}));
    const int row = 0;
    QCOMPARE(rig.model.data(rig.model.index(row, int(SpotField::BandProgress))).toString(),
             QStringLiteral("U"));
    QCOMPARE(rig.model.data(rig.model.index(row, int(SpotField::ModeProgress))).toString(),
             QStringLiteral("F"));
    QCOMPARE(rig.model.data(rig.model.index(row, int(SpotField::CountryProgress))).toString(),
             QStringLiteral("F"));
    QVERIFY(dataChanged.size() >= 1);

    // Without a filter every changed row is redrawn in place.
    QVERIFY(rig.model.applyFilter(QString()));
    // Applying the empty filter queries the grid again, so the spies start from zero before the
    // second update.
    requeried.clear();
    dataChanged.clear();
    QVERIFY(rig.maintenance
                .updateAwardProgress(QStringLiteral("QA9ZZ"), QStringLiteral("20M"), QStringLiteral("CW"), qa,
                                     pieceAt(4, QStringLiteral("V")))
                .done());
    QCOMPARE(requeried.size(), 0);
    // One signal for each of the three QA entries. QA1BB changes too: the new list has nothing for
    // CW, so its mode and country fall from F back to U. The list replaces earlier progress and
    // does not add to it.
    QCOMPARE(dataChanged.size(), 3);
    QCOMPARE(rig.model.data(rig.model.index(0, int(SpotField::BandProgress))).toString(),
             QStringLiteral("F"));
    QCOMPARE(rig.model.data(rig.model.index(1, int(SpotField::BandProgress))).toString(),
             QStringLiteral("U"));
}

// The grid model is tested without a view, so a core application is enough. Its event loop is
// still needed for the timer of the waiting queue.
QTEST_GUILESS_MAIN(TestSpotMaintenance)
#include "tst_spotmaintenance.moc"
