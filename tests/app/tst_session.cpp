// The session's start-up and shutdown order and its first-run decisions, driven without
// any window.
#include "app/Session.h"
#include "config/FirstRunPrompts.h"
#include "config/ParameterSet.h"
#include "config/SettingsStore.h"
#include "knowledge/dxcc/DxccResolver.h"
#include "links/SiblingLinks.h"
#include "spots/SpotQueue.h"
#include "spots/SpotStore.h"
#include "support/CollectedMessages.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"
#include "view/DisplayModel.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace tallyburn;

namespace {

// Gives preset answers and notes each question in the order it was asked, so a test can check both
// what was asked and what was not.
class RecordingPrompts final : public FirstRunPrompts {
public:
    // Left unset, it stands for an operator who gives no callsign.
    std::optional<QString> callsign;
    int origin = 0;
    QStringList asked;
    std::optional<QString> captureCallsign() override
    {
        asked << QStringLiteral("callsign");
        return callsign;
    }
    int captureOrigin() override
    {
        asked << QStringLiteral("origin");
        return origin;
    }
};

using test::CollectedMessages;

// All times fall on 21 December 2026 UTC, the date the tests also give their spots.
QDateTime at(int h, int m)
{
    return QDateTime(QDate(2026, 12, 21), QTime(h, m), Qt::UTC);
}

// A configured operator: the settings name a callsign and a location, so nothing is asked.
struct KnownOperatorRun {
    // The session is declared last and so destroyed first, while the clock, messages, prompts and
    // folders it was given still exist.
    test::TempFolders folders;
    ManualClock clock;
    CollectedMessages messages;
    RecordingPrompts prompts;
    std::unique_ptr<Session> session;

    // The settings file is written before the session is made. The session is not started here, so
    // a test can still set the clock interval or attach a spy first.
    explicit KnownOperatorRun(const QDateTime& now) : clock(now)
    {
        test::writeFile(folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.ini"),
                        QByteArray("[General]\nCallsign=W1XYZ\nOperatorLocation=1\n")
                            + test::kEphemeralWebPortIni);
        session = std::make_unique<Session>(ProgramFolders{folders.home(), folders.configRoot()}, clock,
                                            messages, prompts);
    }
};

} // namespace

class TestSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startupAndShutdownRunInTheirOrder();
    void firstRunAsksCallsignThenHostsThenLocation_data();
    void firstRunAsksCallsignThenHostsThenLocation();
    void noCallsignEndsTheRun();
    void spotsFlowIntoTheModel();
    void clockTicksAndMarksTheFirst();
    void noSiblingIsLinkedAndTheResolverHearsThePrefixDisplay();
    void gridLetsGoOfAClosedDatabaseAndShowsItAgainWhenReopened();
};

// Records the number of every step the session reports and compares the two lists with the full
// enum ranges, so a step that is missing, repeated or out of place fails.
void TestSession::startupAndShutdownRunInTheirOrder()
{
    test::TempFolders folders;
    ManualClock clock(at(12, 0));
    CollectedMessages messages;
    RecordingPrompts prompts;
    prompts.callsign = QStringLiteral("qa1bc");
    prompts.origin = 5;
    // Declared outside the inner block so that they outlive the session, whose signals append to
    // them.
    QList<int> startup;
    QList<int> shutdown;
    // A first run: nothing set but where the web server listens.
    test::writeFile(folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.ini"),
                    test::kEphemeralWebPortIni);
    {
        Session session({folders.home(), folders.configRoot()}, clock, messages, prompts);
        // Connected before start(), or the first steps would go unrecorded.
        connect(&session, &Session::startupStepReached, this,
                [&](Session::StartupStep s) { startup << int(s); });
        connect(&session, &Session::shutdownStepReached, this,
                [&](Session::ShutdownStep s) { shutdown << int(s); });
        QVERIFY(session.start());
        QVERIFY(session.spotStore().isSpotDatabaseOpen());
        QVERIFY(QFile::exists(folders.home() + QStringLiteral("/Databases/Spots.db")));
        session.shutdown();
        session.shutdown(); // a second call (the window's close after SIGTERM) does nothing
    }
    QList<int> expectedStartup;
    // Walks the enum by number, so its values must follow each other without gaps. A step added
    // between the two ends is expected automatically; one added before WindowState or after
    // ClockStarted needs new bounds here.
    for (int s = int(Session::StartupStep::WindowState); s <= int(Session::StartupStep::ClockStarted); ++s)
        expectedStartup << s;
    QList<int> expectedShutdown;
    for (int s = int(Session::ShutdownStep::TestGenerator); s <= int(Session::ShutdownStep::LogShutdown); ++s)
        expectedShutdown << s;
    QCOMPARE(startup, expectedStartup);
    // Also covers the second shutdown() call: had it reported any step again, the list would be
    // longer than expected.
    QCOMPARE(shutdown, expectedShutdown);
    QVERIFY(messages.texts.isEmpty());
    // A clean run logs nothing, shutdown included.
    QVERIFY2(!QFile::exists(folders.home() + QStringLiteral("/ErrorLog.txt")),
             test::readFile(folders.home() + QStringLiteral("/ErrorLog.txt")).constData());
}

// Each row gives the settings before the start, the questions expected in order, and the callsign
// and location the session must end up with.
void TestSession::firstRunAsksCallsignThenHostsThenLocation_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("callsign");
    QTest::addColumn<int>("location");
    // With empty settings both answers come from the prompts: " qa1bc " must become QA1BC, and the
    // location is the prompted 7.
    QTest::newRow("first run") << QByteArray()
                               << QStringList{QStringLiteral("callsign"), QStringLiteral("origin")}
                               << QStringLiteral("QA1BC") << 7;
    // The callsign in the settings wins over the prompt's answer, so only the location is asked
    // for and becomes 7.
    QTest::newRow("callsign but no location")
        << QByteArray("[General]\nCallsign=W1XYZ\n") << QStringList{QStringLiteral("origin")}
        << QStringLiteral("W1XYZ") << 7;
    // Nothing is asked, and the location stays at the 2 from the settings although the prompt
    // would have answered 7.
    QTest::newRow("both known") << QByteArray("[General]\nCallsign=W1XYZ\nOperatorLocation=2\n")
                                << QStringList{} << QStringLiteral("W1XYZ") << 2;
}

void TestSession::firstRunAsksCallsignThenHostsThenLocation()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, asked);
    QFETCH(QString, callsign);
    QFETCH(int, location);
    test::TempFolders folders;
    // The row's settings come first. They are empty or end in a newline, so the port setting that
    // follows starts on its own line.
    test::writeFile(folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.ini"),
                    ini + test::kEphemeralWebPortIni);
    ManualClock clock(at(12, 0));
    CollectedMessages messages;
    RecordingPrompts prompts;
    // The blanks and lower case are deliberate: the first row expects QA1BC, so the session has to
    // trim and capitalise the answer.
    prompts.callsign = QStringLiteral(" qa1bc ");
    prompts.origin = 7;
    Session session({folders.home(), folders.configRoot()}, clock, messages, prompts);
    // The factory hosts are public nodes: this test must never reach the tick that dials them.
    session.setClockInterval(24 * 3600 * 1000);
    QVERIFY(session.start());
    // Compares order as well as content, so asking for the location before the callsign fails.
    QCOMPARE(prompts.asked, asked);
    QCOMPARE(session.parameters().myCallsign, callsign);
    QCOMPARE(session.parameters().operatorLocation, location);
    // The factory hosts come with the callsign prompt and are saved at once.
    const QString host = session.settings().get(QStringLiteral("Tallyburn"), QStringLiteral("Cluster"),
                                                QStringLiteral("ClusterHost0"), QString());
    // A host must be stored exactly when the callsign was asked for: ClusterHost0 is filled in the
    // first row and empty in the other two.
    QCOMPARE(host.isEmpty(), !asked.contains(QStringLiteral("callsign")));
    // The callsign is read back after shutdown to show that the settings still hold the value the
    // run used.
    session.shutdown();
    QCOMPARE(session.settings().get(QStringLiteral("Tallyburn"), QStringLiteral("General"),
                                    QStringLiteral("Callsign"), QString()),
             callsign);
}

// The folders hold no settings and the unattended prompts supply no callsign, so start() has to
// fail with a nonzero exit code and a single message that names the callsign.
void TestSession::noCallsignEndsTheRun()
{
    test::TempFolders folders;
    ManualClock clock(at(12, 0));
    CollectedMessages messages;
    UnattendedPrompts prompts;
    Session session({folders.home(), folders.configRoot()}, clock, messages, prompts);
    QVERIFY(!session.start());
    QVERIFY(session.exitCode() != 0);
    // The count comes before first(), which must not be called on an empty list.
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY(messages.texts.first().contains(QStringLiteral("callsign")));
}

// Follows one spot from the queue to the display model, with a spot time one minute before the
// clock's 14:31.
void TestSession::spotsFlowIntoTheModel()
{
    KnownOperatorRun run(at(14, 31));
    Session& session = *run.session;
    QVERIFY(session.start());
    // The text has to follow the session's own date pattern, so it is asked for and not written
    // out.
    const QString date = QDate(2026, 12, 21).toString(session.spotDatePattern());
    session.spotQueue().enqueueSpot(QStringLiteral("QA1BC"), QStringLiteral("14025.0"),
                                    QStringLiteral("1430Z"), date, QStringLiteral("K1ABC"),
                                    QStringLiteral("NODE"), QStringLiteral("20M"), QStringLiteral("CW"),
                                    QStringLiteral("NA-E"), QStringLiteral("up 2"));
    // Waits for the row while events run; without it the next line could dereference a record that
    // is not there yet.
    QTRY_COMPARE(session.displayModel().rowCount(), 1);
    QCOMPARE(session.displayModel().recordAt(0)->text(SpotField::Callsign), QStringLiteral("QA1BC"));
}

void TestSession::clockTicksAndMarksTheFirst()
{
    KnownOperatorRun run(at(12, 0));
    Session& session = *run.session;
    // Five milliseconds lets three ticks arrive well within the five seconds QTRY_VERIFY waits by
    // default.
    session.setClockInterval(5);
    // The spy has to exist before start(), or it could miss the first tick, the one that carries
    // true.
    QSignalSpy ticks(&session, &Session::clockTicked);
    QVERIFY(session.start());
    QTRY_VERIFY(ticks.count() >= 3);
    // The outer index picks the emission and the inner one its argument. Ticks after the third may
    // arrive but are not checked.
    QCOMPARE(ticks.at(0).at(0).toBool(), true);
    QCOMPARE(ticks.at(1).at(0).toBool(), false);
    QCOMPARE(ticks.at(2).at(0).toBool(), false);
}

void TestSession::noSiblingIsLinkedAndTheResolverHearsThePrefixDisplay()
{
    KnownOperatorRun run(at(12, 0));
    Session& session = *run.session;
    QVERIFY(session.start());
    SiblingLinks& links = session.siblingLinks();
    // Turns each number below SiblingCount into a sibling, which relies on the enum counting up
    // from 0 without gaps.
    for (int number = 0; number < SiblingLinks::SiblingCount; ++number)
        QVERIFY(!links.isLinkUp(static_cast<SiblingLinks::Sibling>(number)));
    QCOMPARE(links.linkedCodes(), QString());
    QCOMPARE(links.transceiverFrequencyText(), QString());
    // The prefix-display program's own prefix replaces the resolver's last answer.
    Q_EMIT links.spotPrefixAnnounced(QStringLiteral("KH6"));
    // Compared right after the emit, without waiting, so the resolver must take the prefix while
    // the signal is being delivered.
    QCOMPARE(session.dxcc().spotPrefix(), QStringLiteral("KH6"));
}

// Closing the database must empty the model, and opening the same file must bring the stored spot
// back without queueing it again.
void TestSession::gridLetsGoOfAClosedDatabaseAndShowsItAgainWhenReopened()
{
    KnownOperatorRun run(at(14, 31));
    Session& session = *run.session;
    QVERIFY(session.start());
    const QString date = QDate(2026, 12, 21).toString(session.spotDatePattern());
    session.spotQueue().enqueueSpot(QStringLiteral("QA1BC"), QStringLiteral("14025.0"),
                                    QStringLiteral("1430Z"), date, QStringLiteral("K1ABC"),
                                    QStringLiteral("NODE"), QStringLiteral("20M"), QStringLiteral("CW"),
                                    QStringLiteral("NA-E"), QString());
    QTRY_COMPARE(session.displayModel().rowCount(), 1);

    // Read while the database is open, because the same path is needed to open it again.
    const QString pathname = session.spotStore().pathname();
    session.spotStore().closeSpotDatabase();
    // Checked without waiting: the model must drop its rows before closeSpotDatabase() returns, so
    // that a view never reads from a closed database.
    QCOMPARE(session.displayModel().rowCount(), 0);
    // With no rows left, a request for the first cell must give an empty value and not fail.
    QCOMPARE(session.displayModel().data(session.displayModel().index(0, 0)), QVariant());
    session.spotStore().openSpotdatabase(pathname);
    QCOMPARE(session.displayModel().rowCount(), 1);
    session.shutdown();
    // Closing and reopening is a normal course of events, so it must leave no error log even after
    // shutdown. On failure the log's text is shown.
    QVERIFY2(!QFile::exists(run.folders.home() + QStringLiteral("/ErrorLog.txt")),
             test::readFile(run.folders.home() + QStringLiteral("/ErrorLog.txt")).constData());
}

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
