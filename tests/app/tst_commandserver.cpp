/*
 * Checks the command server in two ways: by calling its execute methods directly, and by sending
 * it D-Bus calls from a second connection. The private bus is started once in initTestCase and
 * shared by the tests, while each test builds a ServerRig of its own around a fresh server. Direct
 * calls work without start(), but a call over the bus needs start() first and fails again after
 * stop(). Effects are read from the returned answer, the stored spot records, the error log and
 * the signals of the server and the log module.
 */
#include "MaintenanceRig.h"

#include "app/CommandServer.h"
#include "config/PrivateSessionBus.h"
#include "config/SettingsStore.h"
#include "knowledge/log/LogDatabaseModule.h"
#include "links/DBusSiblingLinks.h"
#include "links/LinkTopic.h"
#include "links/TaggedRecord.h"
#include "support/FakeSibling.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace tallyburn;
using namespace tallyburn::test;

namespace {

// A progress list of the 15 pieces with `piece` at `position`.
QString pieceAt(int position, const QString& piece)
{
    QString list;
    // Each piece is followed by a bar, the last one too, so 15 empty pieces make 15 characters.
    // pieceAt(12, "F") gives twelve bars, the F and three more bars, 16 characters in all.
    for (int i = 0; i < 15; ++i)
        list += (i == position ? piece : QString()) + u'|';
    return list;
}

// The command server of one run over a spot database, a log module and the links.
struct ServerRig : MaintenanceRig {
    // Members are built in the order of declaration and destroyed in reverse. The server is handed
    // the log module and the links, so it has to stay below both.
    SettingsStore settings{folders.configRoot(), &log};
    LogDatabaseModule logModule{settings, log};
    QDBusConnection bus;
    DBusSiblingLinks links;
    CommandServer server;

    explicit ServerRig(const QDBusConnection& onBus)
        : bus(onBus), links(onBus), server(onBus, logModule, maintenance, links, log)
    {
    }
};

} // namespace

class TestCommandServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void refusesWhatIsNoCommand_data();
    void refusesWhatIsNoCommand();
    void updateProgressReannotatesTheEntity();
    void malformedRecordIsRefusedWithALogLine_data();
    void malformedRecordIsRefusedWithALogLine();
    void newLogIsCheckedOnceAfterTheAnswer();
    void newLogWithoutPathnameOnlyRepaints();
    void startReconnectsTheSibling();
    void loggerCommandsArriveOverTheBus();
    void announcesItselfToTheRunningSiblings();

private:
    // Filled by initTestCase. If that fails, Qt Test runs none of the test functions, so they use
    // the pointer without a check.
    std::unique_ptr<PrivateSessionBus> m_bus;
    // A second client on the bus, as a sibling program is.
    QDBusConnection m_sibling{QString()};
    // Returns whether a valid reply came at all; the server's own yes or no goes to answer, which
    // stays untouched on an error or after 10 seconds without a reply.
    bool executeAsSibling(const QString& topic, const QString& command, bool* answer);
};

void TestCommandServer::initTestCase()
{
    m_bus = std::make_unique<PrivateSessionBus>();
    QVERIFY2(m_bus->isRunning(), "no session bus: dbus-daemon did not start");
    m_sibling = QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("commandserver-sibling"));
    QVERIFY(m_sibling.isConnected());
}

bool TestCommandServer::executeAsSibling(const QString& topic, const QString& command, bool* answer)
{
    // The topic only selects the object path; bus name and interface are the same for both topics.
    QDBusMessage call = QDBusMessage::createMethodCall(
        LinkTopic::busName("Tallyburn"), LinkTopic::objectPath(topic), LinkTopic::interfaceName(), "Execute");
    call << command;
    // Asked without blocking: the server answers from this very event loop.
    QDBusPendingCallWatcher watcher(m_sibling.asyncCall(call));
    if (!QTest::qWaitFor([&] { return watcher.isFinished(); }, 10000))
        return false;
    const QDBusPendingReply<bool> reply = watcher;
    // An error reply also finishes the watcher, for instance when nobody owns the bus name. It
    // must not be mistaken for an answer of false.
    if (reply.isError())
        return false;
    *answer = reply.value();
    return true;
}

void TestCommandServer::refusesWhatIsNoCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("accepted");
    // An accepted command is three digits for the sender followed directly by the word.
    QTest::newRow("word case ignored") << "001NEWAWARDS" << true;
    QTest::newRow("sender not numeric") << "0x1newawards" << false;
    QTest::newRow("too short") << "01" << false;
    QTest::newRow("unknown word") << "001dance" << false;
    // The client topic takes this word, as startReconnectsTheSibling shows, so the two topics keep
    // separate vocabularies.
    QTest::newRow("word of the other topic") << "001start" << false;
}

void TestCommandServer::refusesWhatIsNoCommand()
{
    QFETCH(QString, command);
    QFETCH(bool, accepted);
    ServerRig rig(m_bus->connection());
    QCOMPARE(rig.server.executeServerCommand(command), accepted);
}

// The record names F6AAA but the stored spot is F5ZZZ: they share the prefix F, the band and the
// mode, and the update must reach the spot although the callsign differs. The DL spot has the same
// band and mode and must stay as it was.
void TestCommandServer::updateProgressReannotatesTheEntity()
{
    ServerRig rig(m_bus->connection());
    const SpotRecord entry = rig.addAward("F", "F5ZZZ", "160M", "CW");
    const SpotRecord other = rig.addAward("DL", "DL1ZZ", "160M", "CW");
    const QString record =
        TaggedRecord::makeTaggedField("call", "F6AAA") + TaggedRecord::makeTaggedField("band", "160M")
        + TaggedRecord::makeTaggedField("mode", "CW") + TaggedRecord::makeTaggedField("dxcc", "F")
        + TaggedRecord::makeTaggedField("progress", pieceAt(12, "F"));
    QVERIFY(rig.server.executeServerCommand("001updateprogress" + record));
    // The spot is read back from the database, since entry still holds the values from before the
    // update.
    const SpotRecord after = rig.stored(entry);
    QCOMPARE(after.text(SpotField::BandProgress) + after.text(SpotField::ModeProgress)
                 + after.text(SpotField::CountryProgress),
             "UFF");
    QCOMPARE(rig.stored(other), other);
}

void TestCommandServer::malformedRecordIsRefusedWithALogLine_data()
{
    QTest::addColumn<QString>("command");
    // The number in a tag is the length of its value: <a:5> announces the five characters of
    // F6AAA. The record ends after the prefix, so the progress list is missing.
    QTest::newRow("updateprogress of four fields") << "001updateprogress<a:5>F6AAA<b:4>160M<c:2>CW<d:1>F";
    // All five fields are there, but the fourth has length 0 and the fifth is a single bar.
    QTest::newRow("updateprogress without prefix")
        << "001updateprogress<a:5>F6AAA<b:4>160M<c:2>CW<d:0><e:1>|";
    QTest::newRow("updateprogress of plain text") << "001updateprogressF6AAA 160M CW F";
    QTest::newRow("spotstation without record") << "001spotstationQA1BC";
    QTest::newRow("spotstation of an empty field") << "001spotstation<call:0>";
}

void TestCommandServer::malformedRecordIsRefusedWithALogLine()
{
    QFETCH(QString, command);
    ServerRig rig(m_bus->connection());
    // This spot has the band, mode and prefix that the updateprogress rows speak of, so a record
    // applied in part would show as a change to it.
    const SpotRecord entry = rig.addAward("F", "F5ZZZ", "160M", "CW");
    QSignalSpy stations(&rig.server, &CommandServer::spotStationRequested);
    QVERIFY(!rig.server.executeServerCommand(command));
    QVERIFY(stations.isEmpty());
    QCOMPARE(rig.stored(entry), entry);
    QVERIFY(rig.errorLog().contains("CommandServer.Execute"));
}

// A newlog command repaints the grid at once but leaves the question about the log to the event
// loop. Two commands sent back to back therefore give two repaints and one question, which is
// about the second path.
void TestCommandServer::newLogIsCheckedOnceAfterTheAnswer()
{
    ServerRig rig(m_bus->connection());
    QSignalSpy choices(&rig.logModule, &LogDatabaseModule::newLogChoiceRequested);
    QSignalSpy repaints(&rig.server, &CommandServer::gridRepaintRequested);
    QVERIFY(rig.server.executeServerCommand("001newlog/home/op/first.adi"));
    QVERIFY(rig.server.executeServerCommand("001newlog/home/op/second.adi"));
    // The answer came first: nothing was asked of the operator yet.
    QVERIFY(choices.isEmpty());
    QCOMPARE(repaints.count(), 2);
    QTRY_COMPARE(choices.count(), 1);
    QCOMPARE(choices.first().at(1).toString(), "/home/op/second.adi");
    QCOMPARE(rig.logModule.pendingLogPathname(), "/home/op/second.adi");
}

void TestCommandServer::newLogWithoutPathnameOnlyRepaints()
{
    ServerRig rig(m_bus->connection());
    QSignalSpy choices(&rig.logModule, &LogDatabaseModule::newLogChoiceRequested);
    QSignalSpy repaints(&rig.server, &CommandServer::gridRepaintRequested);
    QVERIFY(rig.server.executeServerCommand("001newlog"));
    QCOMPARE(repaints.count(), 1);
    QVERIFY(choices.isEmpty());
    QCOMPARE(rig.logModule.pendingLogPathname(), QString());
}

void TestCommandServer::startReconnectsTheSibling()
{
    ServerRig rig(m_bus->connection());
    FakeSibling tolvane(m_bus->address());
    QVERIFY(tolvane.start("CI-V Tolvane", {"CIV_TolvaneUI/FreqDisplay=14025.0", "DDEServer/Mode=CW",
                                           "DDEServer/DDECommand=DDECommand"}));
    // A sibling that merely runs on the bus does not bring the link up. The link has to be down
    // here, so that its rise below can be put down to the start command.
    QVERIFY(!rig.links.isLinkUp(SiblingLinks::Sibling::TransceiverControl));
    QVERIFY(rig.server.executeClientCommand("000start"));
    QTRY_VERIFY(rig.links.isLinkUp(SiblingLinks::Sibling::TransceiverControl));
    // The client topic knows no stop, and x00 is not a numeric sender.
    QVERIFY(!rig.server.executeClientCommand("000stop"));
    QVERIFY(!rig.server.executeClientCommand("x00start"));
}

void TestCommandServer::loggerCommandsArriveOverTheBus()
{
    ServerRig rig(m_bus->connection());
    // From here on the server can be reached on the bus; the last call of this test, made after
    // stop(), gets no valid reply although its word is a known one.
    rig.server.start();
    const SpotRecord entry = rig.addAward("F", "F5ZZZ", "160M", "CW");
    QSignalSpy stations(&rig.server, &CommandServer::spotStationRequested);
    bool answer = false;
    QVERIFY(executeAsSibling("DDEServer", "001spotstation<call:5>QA1BC", &answer));
    QVERIFY(answer);
    // The signal is emitted before the reply arrives, so no further wait is needed.
    QCOMPARE(stations.count(), 1);
    QCOMPARE(stations.first().at(0).toString(), "QA1BC");

    // The length counts the 15 bars and the one letter, 16 characters. It has to be changed
    // together with the piece.
    const QString record = "<call:5>F6AAA<band:4>160M<mode:2>CW<dxcc:1>F<progress:" + QString::number(15 + 1)
                           + ">" + pieceAt(12, "F");
    QVERIFY(executeAsSibling("DDEServer", "001updateprogress" + record, &answer));
    QVERIFY(answer);
    QCOMPARE(rig.stored(entry).text(SpotField::ModeProgress), "F");

    QVERIFY(executeAsSibling("DDEServer", "001dance", &answer));
    QVERIFY(!answer);
    QVERIFY(executeAsSibling("DDEClient", "004start", &answer));
    QVERIFY(answer);
    rig.server.stop();
    QVERIFY(!executeAsSibling("DDEServer", "001newawards", &answer));
}

void TestCommandServer::announcesItselfToTheRunningSiblings()
{
    FakeSibling brinmark(m_bus->address());
    QVERIFY(brinmark.start("Brinmark", {"DDEClient/RequestDDEConnection=RequestDDEConnection",
                                        "DDEServer/DDECommand=DDECommand"}));
    // Hesperel is not running: it is skipped without a word.
    ServerRig rig(m_bus->connection());
    // The announcement goes out from start(), so the sibling had to be on the bus before this
    // line.
    rig.server.start();
    QTRY_COMPARE(brinmark.executed(), QStringList{"DDEClient 004start"});
    QVERIFY(!rig.errorLog().contains("Hesperel"));
}

QTEST_GUILESS_MAIN(TestCommandServer)
#include "tst_commandserver.moc"
