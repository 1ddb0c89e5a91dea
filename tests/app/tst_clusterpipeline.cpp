// A whole run without windows against a scripted node on 127.0.0.1: the first clock tick
// connects the slot, the login goes out, and what the node announces becomes entries with
// band, mode, DXCC prefix and origin from the shipped band plan and country file.
#include "ClusterTestRig.h"
#include "ScriptedNode.h"
#include "app/Session.h"
#include "cluster/ClusterConnection.h"
#include "cluster/ClusterSubsystem.h"
#include "cluster/parsing/ClusterIncoming.h"
#include "cluster/parsing/Propagation.h"
#include "common/ErrorLog.h"
#include "config/FirstRunPrompts.h"
#include "spots/SpotQueue.h"
#include "spots/SpotStore.h"
#include "support/CollectedMessages.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"
#include "view/DisplayModel.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace tallyburn;

namespace {

using test::CollectedMessages;

// Filled by position in the brace lists below. All five are strings, so two swapped values would
// still compile and show up only as a failed comparison.
struct Expected {
    QString prefix, band, mode, origin, notes;
};

} // namespace

// Each test writes an ini file that points slot 0 at its own scripted node and then runs a full
// session on it. The manual clock stands at 14:35:10 and is not advanced by the tests; only the
// session's tick interval is shortened.
class TestClusterPipeline : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nodeSpotsBecomeAnnotatedEntries();
    void runSurvivesAFloodAndAClosingNodeAndReconnects();
    void burstInOneWriteLosesNoSpot_data();
    void burstInOneWriteLosesNoSpot();
    void databaseLockedAtStartRecordsOnceFreed();
};

void TestClusterPipeline::nodeSpotsBecomeAnnotatedEntries()
{
    // The order of the setup is fixed: the node comes first because its port goes into the ini
    // file, and the file must be written before the session starts.
    test::ScriptedNode node;
    node.setGreeting("Welcome to the test node\r\nlogin: ");
    test::TempFolders folders;
    test::writeFile(
        folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.ini"),
        QStringLiteral("[General]\nCallsign=W1XYZ\nOperatorLocation=1\n[WebServer]\nWebServerPort=0\n"
                       "[Cluster]\nClusterEnabled0=1\nClusterAutoConnect0=1\nClusterHost0=127.0.0.1\n"
                       "ClusterPort0=%1\nClusterCaption0=TESTNODE\nClusterUsername0=<mycall>\n"
                       "ClusterHostCmd0=set/skimmer\n")
            .arg(node.port())
            .toUtf8());
    ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(14, 35, 10), Qt::UTC));
    CollectedMessages messages;
    UnattendedPrompts prompts;
    Session session({folders.home(), folders.configRoot()}, clock, messages, prompts);
    session.setClockInterval(10);
    QVERIFY(session.start());

    QTRY_COMPARE_WITH_TIMEOUT(node.connectionCount(), 1, 10000);
    // The <mycall> of the settings goes out as the callsign W1XYZ, followed by the host command.
    // The comparison is exact, so nothing else may have been sent.
    QTRY_COMPARE(node.received(0), QByteArray("W1XYZ\r\nset/skimmer\r\n"));
    // The pieces do not follow the line ends, so a spot can arrive in parts that have to be joined
    // before it is parsed.
    node.sendInPieces(0,
                      "\r\nHello W1XYZ, this is TESTNODE\r\nW1XYZ de TESTNODE 21-Dec-2026 1435Z >\r\n"
                      "DX de DL1ABC:     14025.0  JA1XYZ       up 2                          1434Z\r\n"
                      "DX de W3OA-#:    14029.0  VU2TMP  CW 8 dB 27 WPM CQ   1434Z FN20\r\n"
                      "WWV de NODE <14>:   SFI=151, A=5, K=2, No Storms -> No Storms <NODE>\r\n"
                      "  3525.0  OH0XX   21-Dec-2026 1430Z  RTTY test         <G3ABC>\r\n",
                      {7, 50, 3});

    DisplayModel& model = session.displayModel();
    // Three lines are spots, two of them live announcements and one from a listing with its own
    // date. The greeting, the prompt and the WWV line must not become entries.
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 3, 10000);
    // Origin follows the station that announced the spot, not the one spotted: W3OA-# gives NA-E
    // for VU2TMP. The text for JA1XYZ names no mode, so its CW has to come from the frequency. The
    // time and the locator FN20 are not part of the notes.
    const QHash<QString, Expected> expected{
        {QStringLiteral("JA1XYZ"),
         {QStringLiteral("JA"), QStringLiteral("20M"), QStringLiteral("CW"), QStringLiteral("EU"),
          QStringLiteral("up 2")}},
        {QStringLiteral("VU2TMP"),
         {QStringLiteral("VU"), QStringLiteral("20M"), QStringLiteral("CW"), QStringLiteral("NA-E"),
          QStringLiteral("CW 8 dB 27 WPM CQ")}},
        {QStringLiteral("OH0XX"),
         {QStringLiteral("OH0"), QStringLiteral("80M"), QStringLiteral("RTTY"), QStringLiteral("EU"),
          QStringLiteral("RTTY test")}},
    };
    for (int row = 0; row < model.rowCount(); ++row) {
        const SpotRecord entry = *model.recordAt(row);
        const QString call = entry.text(SpotField::Callsign);
        // Checked before the lookup, because operator[] on a const QHash returns an empty value
        // for an unknown key and the comparisons would then fail without naming the callsign.
        QVERIFY2(expected.contains(call), qPrintable(call));
        const Expected& e = expected[call];
        QCOMPARE(entry.text(SpotField::DXCCPrefix), e.prefix);
        QCOMPARE(entry.text(SpotField::Band), e.band);
        QCOMPARE(entry.text(SpotField::Mode), e.mode);
        QCOMPARE(entry.text(SpotField::Origin), e.origin);
        QCOMPARE(entry.text(SpotField::Notes), e.notes);
        QCOMPARE(entry.text(SpotField::Network), QStringLiteral("TESTNODE"));
        // The time is the one given in the line, 1430 or 1434, and not the clock's 14:35.
        QCOMPARE(entry.time(SpotField::FirstTime).time().toString(QStringLiteral("HHmm")),
                 call == QLatin1String("OH0XX") ? QStringLiteral("1430") : QStringLiteral("1434"));
    }
    QCOMPARE(session.propagation().sfi(), QStringLiteral("151"));
    QCOMPARE(session.propagation().k(), QStringLiteral("2"));
    session.shutdown();
    // Checked after shutdown(), so messages raised while closing count as well.
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(QLatin1Char('\n'))));
}

void TestClusterPipeline::runSurvivesAFloodAndAClosingNodeAndReconnects()
{
    test::ScriptedNode node;
    test::TempFolders folders;
    test::writeFile(
        folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.ini"),
        QStringLiteral("[General]\nCallsign=W1XYZ\nOperatorLocation=1\n[WebServer]\nWebServerPort=0\n"
                       "[Cluster]\nClusterEnabled0=1\nClusterAutoConnect0=1\nClusterHost0=127.0.0.1\n"
                       "ClusterPort0=%1\nClusterCaption0=TESTNODE\nClusterUsername0=W1XYZ\n")
            .arg(node.port())
            .toUtf8());
    ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(14, 35, 10), Qt::UTC));
    CollectedMessages messages;
    UnattendedPrompts prompts;
    Session session({folders.home(), folders.configRoot()}, clock, messages, prompts);
    session.setClockInterval(10);
    session.clusters().setLinkInterval(20); // the supervisor's minute, shortened
    QVERIFY(session.start());
    QTRY_COMPARE_WITH_TIMEOUT(node.connectionCount(), 1, 10000);

    // Megabytes without a line end: shown in capped pieces, nothing parsed, nothing grows.
    node.flood(0, 8 * 1024 * 1024);
    // The node can get rid of all 8 MiB only if the program goes on reading, so this also shows
    // that the link does not stall.
    QTRY_COMPARE_WITH_TIMEOUT(node.flooded(0), qint64(8 * 1024 * 1024), 60000);
    // The flood is 1024 times this limit, so an unfinished line must be cut and not collected
    // whole.
    QVERIFY(session.clusterIncoming(0).pendingLineSize() <= 8192);

    // The node goes away; the supervisor brings the link back and logs in again.
    node.closeClient(0);
    // At least two, since the short link interval may bring more than one new connection. The
    // steps below therefore use the newest connection, not number 1.
    QTRY_VERIFY_WITH_TIMEOUT(node.connectionCount() >= 2, 20000);
    QTRY_VERIFY(node.received(node.connectionCount() - 1).startsWith("W1XYZ\r\n"));
    node.send(node.connectionCount() - 1,
              "\r\nDX de DL1ABC:     14025.0  JA1XYZ       up 2                          1434Z\r\n");
    // Exactly one row: the flood has left no entry behind, and its unfinished line has not
    // swallowed the new spot.
    QTRY_COMPARE_WITH_TIMEOUT(session.displayModel().rowCount(), 1, 10000);
    QCOMPARE(session.displayModel().recordAt(0)->text(SpotField::Callsign), QStringLiteral("JA1XYZ"));
    session.shutdown();
}

void TestClusterPipeline::burstInOneWriteLosesNoSpot_data()
{
    QTest::addColumn<int>("spots");
    QTest::addColumn<bool>("nodeCloses");
    QTest::newRow("a ring and one") << 257 << false;
    QTest::newRow("20,000") << 20000 << false;
    // What the node wrote before it closed reached the program, and is recorded as well.
    QTest::newRow("20,000, then the node closes") << 20000 << true;
}

void TestClusterPipeline::burstInOneWriteLosesNoSpot()
{
    QFETCH(int, spots);
    QFETCH(bool, nodeCloses);
    test::ScriptedNode node;
    test::TempFolders folders;
    test::writeFile(
        folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.ini"),
        QStringLiteral("[General]\nCallsign=W1XYZ\nOperatorLocation=1\n"
                       "[Cluster]\nClusterEnabled0=1\nClusterAutoConnect0=1\nClusterHost0=127.0.0.1\n"
                       "ClusterPort0=%1\nClusterCaption0=TESTNODE\n")
            .arg(node.port())
            .toUtf8());
    ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(14, 35, 10), Qt::UTC));
    CollectedMessages messages;
    UnattendedPrompts prompts;
    Session session({folders.home(), folders.configRoot()}, clock, messages, prompts);
    session.setClockInterval(10);
    QVERIFY(session.start());
    QTRY_COMPARE_WITH_TIMEOUT(node.connectionCount(), 1, 10000);

    // A node catching up after a stall: every spot in one write, each a station of its own.
    QByteArray burst;
    // The number makes each callsign unique, K0XY, K1XY and so on, so no two spots can be merged
    // and the entry count must equal the number sent.
    for (int i = 0; i < spots; ++i)
        burst += "DX de DL1ABC:     14025.0  K" + QByteArray::number(i) + "XY       up 2   1434Z\r\n";
    // With nodeCloses set, the close follows at once, while much of the burst may still be unread
    // on the program's side.
    node.send(0, burst);
    if (nodeCloses)
        node.closeClient(0);

    QTRY_COMPARE_WITH_TIMEOUT(session.spotStore().entryCount(), qint64(spots), 60000);
    const QByteArray log = test::readFile(folders.home() + QStringLiteral("/ErrorLog.txt"));
    QVERIFY2(!log.contains("queue overflow"), log.left(400).constData());
    QVERIFY2(!log.contains("program error"), log.left(400).constData());
    // In the node's order: the entry counter numbered them as they came.
    QSqlQuery query(session.spotStore().database());
    // Index is a keyword in SQL, so the column name needs its quotes.
    QVERIFY(query.exec(QStringLiteral("SELECT Callsign FROM Spots ORDER BY \"Index\"")));
    for (int i = 0; i < spots; ++i) {
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("K%1XY").arg(i));
    }
    // Ends the running SELECT, which could otherwise keep the database in use while the session
    // closes it.
    query.finish();
    session.shutdown();
}

// Starts a session while another connection holds the write lock, checks that the spots wait and
// none are lost, then releases the lock and expects every spot to be recorded.
void TestClusterPipeline::databaseLockedAtStartRecordsOnceFreed()
{
    test::ScriptedNode node;
    test::TempFolders folders;
    test::writeFile(
        folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.ini"),
        QStringLiteral("[General]\nCallsign=W1XYZ\nOperatorLocation=1\n"
                       "[Cluster]\nClusterEnabled0=1\nClusterAutoConnect0=1\nClusterHost0=127.0.0.1\n"
                       "ClusterPort0=%1\nClusterCaption0=TESTNODE\n")
            .arg(node.port())
            .toUtf8());
    const QString dbPath = folders.home() + QStringLiteral("/Databases/Spots.db");
    ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(14, 35, 10), Qt::UTC));
    {
        QDir().mkpath(folders.home() + QStringLiteral("/Databases"));
        // Creating the database gets a log of its own, so the counts taken from the run's
        // ErrorLog.txt below are not affected by it.
        ErrorLog scratch(folders.dir.path() + QStringLiteral("/scratch.txt"), clock);
        SpotStore creator(scratch);
        QVERIFY(creator.createSpotDatabase(dbPath));
    }
    // Another program is writing to the file as the run starts, and goes on for a while.
    const QString lockName = QStringLiteral("other-program");
    {
        // The handle and the query go away with this block, but the connection stays registered
        // under lockName and keeps its transaction open. The later steps reach it by that name.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lockName);
        other.setDatabaseName(dbPath);
        QVERIFY(other.open());
        QSqlQuery lock(other);
        // Takes SQLite's write lock at once, where a plain BEGIN would wait for the first
        // statement that needs it.
        QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
    }

    CollectedMessages messages;
    UnattendedPrompts prompts;
    Session session({folders.home(), folders.configRoot()}, clock, messages, prompts);
    session.setClockInterval(10);
    // Set before start(), because the first failed attempt to open the database happens in there.
    session.spotStore().setLockRetryInterval(50);
    // A locked database does not make the start fail: start() succeeds with the database closed
    // and the store waiting.
    QVERIFY(session.start());
    QVERIFY(!session.spotStore().isSpotDatabaseOpen());
    QVERIFY(session.spotStore().isWaitingForUnlock());
    QTRY_COMPARE_WITH_TIMEOUT(node.connectionCount(), 1, 10000);

    // Has to be larger than SpotQueue::SlotCount, or the queue would not fill up and reading would
    // not be held.
    constexpr int spots = 600;
    QByteArray burst;
    for (int i = 0; i < spots; ++i)
        burst += "DX de DL1ABC:     14025.0  K" + QByteArray::number(i) + "XY       up 2   1434Z\r\n";
    node.send(0, burst);
    // The queue fills and the slot stops reading: nothing is refused or dropped meanwhile.
    QTRY_COMPARE(session.spotQueue().waitingCount(), SpotQueue::SlotCount);
    // What no longer fits into the queue stays unread in the connection, which in turn slows the
    // node down instead of losing spots.
    QTRY_VERIFY(session.clusters().connection(0).isReadingHeld());
    // Many retries later the wait is still in the log once.
    QTest::qWait(400);
    const QString logPath = folders.home() + QStringLiteral("/ErrorLog.txt");
    QByteArray log = test::readFile(logPath);
    QCOMPARE(log.count("another program holds the spot database locked"), 1);
    // The one error so far; the same count is expected again after the database has opened.
    QCOMPARE(log.count("program error"), 1);
    QVERIFY(session.spotStore().isWaitingForUnlock());
    QCOMPARE(session.spotQueue().waitingCount(), SpotQueue::SlotCount);

    // Frees the lock. The handles in these lines are temporaries and are gone by the time
    // removeDatabase() runs, which warns if a connection is still in use.
    QSqlQuery(QSqlDatabase::database(lockName)).exec(QStringLiteral("ROLLBACK"));
    QSqlDatabase::database(lockName).close();
    QSqlDatabase::removeDatabase(lockName);

    QTRY_VERIFY(session.spotStore().isSpotDatabaseOpen());
    QVERIFY(!session.spotStore().isWaitingForUnlock());
    // All 600 must arrive: those that waited in the queue and those still unread in the connection
    // when the lock was freed.
    QTRY_COMPARE_WITH_TIMEOUT(session.spotStore().entryCount(), qint64(spots), 20000);
    QTRY_COMPARE(session.displayModel().rowCount(), spots);
    log = test::readFile(logPath);
    // Still one: the opening is reported in the log, but not as another program error.
    QCOMPARE(log.count("program error"), 1);
    QVERIFY2(log.contains(QByteArray("The spot database " + dbPath.toUtf8() + " opened after a wait of ")),
             log.constData());
    session.shutdown();
}

QTEST_GUILESS_MAIN(TestClusterPipeline)
#include "tst_clusterpipeline.moc"
