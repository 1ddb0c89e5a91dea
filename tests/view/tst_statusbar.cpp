// The main window's status bar over a whole run, offscreen: a cluster node going down and
// coming back, the IRC link to a real ngircd, spots from the node counted in the last minute
// and in the database, the radio through a real rigctld, and the warning that leads to the
// error log.
#include "MainWindowRun.h"
#include "ScriptedNode.h"

#include "cluster/ClusterSubsystem.h"
#include "common/ErrorLog.h"
#include "config/ParameterSet.h"
#include "config/PrivateSessionBus.h"
#include "irc/IrcConnection.h"
#include "links/RigctldTransceiver.h"
#include "spots/SpotQueue.h"
#include "spots/SpotStore.h"
#include "support/DummyRig.h"
#include "support/NgircdServer.h"
#include "view/SourceStatus.h"

#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace tallyburn;
using namespace tallyburn::test;

namespace {

constexpr int kFastTick = 100;   // ms: the session's clock and the link supervisors
constexpr int kLongWait = 15000; // ms: a refused reconnection and the next attempt

QByteArray clusterIni(quint16 port)
{
    return "[Cluster]\nClusterEnabled0=1\nClusterAutoConnect0=1\nClusterHost0=127.0.0.1\nClusterPort0="
           + QByteArray::number(port)
           + "\nClusterCaption0=TESTNODE\nClusterEnabled1=0\nClusterHost1=127.0.0.1\n"
             "IRCEnabled=1\nIRCAutoConnect=0\nIRCCaption=CQDX\n";
}

QByteArray spotLine(const char* callsign, const char* kHz, const char* comment, const char* hhmm)
{
    return QByteArray("DX de K1ABC:     ") + kHz + "  " + QByteArray(callsign).leftJustified(13, ' ')
           + QByteArray(comment).leftJustified(30, ' ') + hhmm + "Z\r\n";
}

struct StatusBarRun {
    MainWindowRun run;

    StatusBarRun(const TempFolders& folders, const QByteArray& ini) : run(folders, ini) {}

    QStatusBar* bar() const { return run.find<QStatusBar>(QStringLiteral("statusBar")); }
    QLabel* label(const QString& name) const { return bar()->findChild<QLabel*>(name); }
    QString text(const QString& name) const { return label(name)->text(); }
    bool shows(const QString& name) const { return !bar()->findChild<QWidget*>(name)->isHidden(); }
    QToolButton* warning() const { return bar()->findChild<QToolButton*>(QStringLiteral("warningButton")); }
};

} // namespace

class TestStatusBar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void statusBarIsTheWindowsLastRow();
    void nodeGoingDownAndComingBackShows();
    void ircLinkShowsItsStateWhileEnabled();
    void spotsOfTheLastMinuteAndEntriesAreCounted();
    void radioShowsWhileItsLinkIsUp();
    void warningAfterAnErrorOpensTheLog();
    void droppedSpotsAreNamedInTheWarning();

private:
    std::unique_ptr<PrivateSessionBus> m_bus;
};

void TestStatusBar::initTestCase()
{
    // The run's sibling links are this test's own: another run on the shared bus would take
    // the program's name, and its error would be the warning here.
    m_bus = std::make_unique<PrivateSessionBus>();
    QVERIFY2(m_bus->isRunning(), "no session bus: dbus-daemon did not start");
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
}

void TestStatusBar::statusBarIsTheWindowsLastRow()
{
    TempFolders folders;
    StatusBarRun run(folders, {});
    QVERIFY(run.run.start());
    auto* layout = qobject_cast<QVBoxLayout*>(run.run.window->layout());
    QVERIFY(layout);
    QCOMPARE(layout->itemAt(layout->count() - 1)->widget(), run.bar());
    // Nothing is wrong yet and no radio is linked.
    QVERIFY(!run.shows(QStringLiteral("warningButton")));
    QVERIFY(!run.shows(QStringLiteral("radioStatusLabel")));
    QCOMPARE(run.text(QStringLiteral("entryCountLabel")), QStringLiteral("Entries: 0"));
    QCOMPARE(run.text(QStringLiteral("spotRateLabel")), QStringLiteral("Spots/min: 0"));
}

void TestStatusBar::nodeGoingDownAndComingBackShows()
{
    ScriptedNode node;
    node.setGreeting("Welcome to NODE-1\r\n");
    TempFolders folders;
    StatusBarRun run(folders, clusterIni(node.port()));
    QVERIFY(run.run.start(kFastTick));
    run.run.session->clusters().setLinkInterval(kFastTick);
    const QString cluster = QStringLiteral("cluster1StatusLabel");

    QTRY_COMPARE_WITH_TIMEOUT(run.text(cluster), QStringLiteral("TESTNODE: connected"), kLongWait);
    QVERIFY(run.shows(cluster));
    // Slot 2 is not enabled and has no place in the bar; IRC is enabled and closed.
    for (const char* hidden : {"cluster2StatusLabel", "cluster3StatusLabel", "cluster4StatusLabel"})
        QVERIFY2(!run.shows(QString::fromLatin1(hidden)), hidden);
    QVERIFY(run.shows(QStringLiteral("ircStatusLabel")));
    QCOMPARE(run.text(QStringLiteral("ircStatusLabel")), QStringLiteral("CQDX: closed"));
    QVERIFY(!run.shows(QStringLiteral("warningButton")));

    // The node goes away: the slot shows it, and so does the refused reconnection's log line.
    node.stopListening();
    node.closeClient(0);
    QTRY_COMPARE_WITH_TIMEOUT(run.text(cluster), QStringLiteral("TESTNODE: closed"), kLongWait);
    QTRY_VERIFY_WITH_TIMEOUT(run.shows(QStringLiteral("warningButton")), kLongWait);

    // It comes back on its port, and the supervisor's next attempt gets through.
    node.listenAgain();
    QTRY_COMPARE_WITH_TIMEOUT(node.connectionCount(), 2, kLongWait);
    QTRY_COMPARE_WITH_TIMEOUT(run.text(cluster), QStringLiteral("TESTNODE: connected"), kLongWait);

    // Disabling the slot takes it out of the bar.
    run.run.session->clusters().setSlotEnabled(0, false);
    QVERIFY(!run.shows(cluster));
}

void TestStatusBar::ircLinkShowsItsStateWhileEnabled()
{
    NgircdServer server;
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    TempFolders folders;
    StatusBarRun run(folders,
                     QStringLiteral("[Cluster]\nIRCEnabled=1\nIRCAutoConnect=1\nIRCHost=127.0.0.1:%1\n"
                                    "IRCChannel=CQDX\nIRCCaption=CQDX\nIRCUsername=W1XYZ\n"
                                    "IRCFirstName=Op\nIRCPassword=lanmor\n")
                         .arg(server.port())
                         .toUtf8());
    QVERIFY(run.run.start(kFastTick));
    run.run.session->irc().setLinkInterval(50);
    const QString irc = QStringLiteral("ircStatusLabel");
    QTRY_COMPARE_WITH_TIMEOUT(run.text(irc), QStringLiteral("CQDX: connected"), kLongWait);
    QVERIFY(run.shows(irc));

    // The server goes away.
    server.stop();
    QTRY_VERIFY_WITH_TIMEOUT(run.text(irc) != QStringLiteral("CQDX: connected"), kLongWait);

    // Unchecking IRC in the configuration takes it out of the bar.
    ParameterSet& parameters = run.run.session->parameters();
    parameters.irc.enabled = false;
    parameters.notifyChanged();
    QVERIFY(!run.shows(irc));
    QCOMPARE(run.text(irc), QStringLiteral("CQDX: closed"));
}

void TestStatusBar::spotsOfTheLastMinuteAndEntriesAreCounted()
{
    ScriptedNode node;
    TempFolders folders;
    StatusBarRun run(folders, clusterIni(node.port()));
    QVERIFY(run.run.start(kFastTick));
    QTRY_COMPARE_WITH_TIMEOUT(run.text(QStringLiteral("cluster1StatusLabel")),
                              QStringLiteral("TESTNODE: connected"), kLongWait);
    const QString rate = QStringLiteral("spotRateLabel");
    const QString entries = QStringLiteral("entryCountLabel");

    // Two stations, one reported again a minute later (one entry, two reports), and a
    // repeat that changes nothing (no report).
    node.send(0, spotLine("QA1BC", "14025.0", "cq", "1430") + spotLine("QA2CD", "7012.0", "", "1430")
                     + spotLine("QA1BC", "14025.1", "still cq", "1431")
                     + spotLine("QA1BC", "14025.1", "still cq", "1431"));
    QTRY_COMPARE(run.run.session->spotStore().entryCount(), qint64(2));
    QTRY_COMPARE(run.text(rate), QStringLiteral("Spots/min: 3"));
    QTRY_COMPARE(run.text(entries), QStringLiteral("Entries: 2"));

    // Half a minute on, a third station: the earlier reports still count.
    run.run.clock.advanceSeconds(30);
    node.send(0, spotLine("QA3EF", "21020.0", "", "1431"));
    QTRY_COMPARE(run.text(rate), QStringLiteral("Spots/min: 4"));
    QTRY_COMPARE(run.text(entries), QStringLiteral("Entries: 3"));

    // A minute after the first ones only the third station's report is left.
    run.run.clock.advanceSeconds(30);
    QTRY_COMPARE(run.text(rate), QStringLiteral("Spots/min: 1"));
    run.run.clock.advanceSeconds(30);
    QTRY_COMPARE(run.text(rate), QStringLiteral("Spots/min: 0"));
    QCOMPARE(run.text(entries), QStringLiteral("Entries: 3"));
}

void TestStatusBar::radioShowsWhileItsLinkIsUp()
{
    const quint16 port = freePort();
    auto rig = std::make_unique<DummyRig>(port);
    QVERIFY2(rig->start(), "rigctld -m 1 did not start (Debian package libhamlib-utils)");
    QCOMPARE(rig->ask("F 3525000", 1), QStringList{"RPRT 0"});
    QCOMPARE(rig->ask("M CW 0", 1), QStringList{"RPRT 0"});
    TempFolders folders;
    StatusBarRun run(folders,
                     "[Transceiver]\nSource=rigctld\nRigctldPort=" + QByteArray::number(port) + '\n');
    run.run.sessionLinks = true;
    QVERIFY(run.run.start());
    const QString radio = QStringLiteral("radioStatusLabel");
    QTRY_VERIFY(run.shows(radio));
    QTRY_COMPARE(run.text(radio), QStringLiteral("Radio 3525.00 kHz CW"));

    // The dial turned by another program.
    QCOMPARE(rig->ask("F 14195000", 1), QStringList{"RPRT 0"});
    QCOMPARE(rig->ask("M USB 0", 1), QStringList{"RPRT 0"});
    QTRY_COMPARE(run.text(radio), QStringLiteral("Radio 14195.00 kHz USB"));

    // rigctld gone: the radio leaves the bar.
    rig->kill();
    QTRY_VERIFY_WITH_TIMEOUT(!run.shows(radio), RigctldTransceiver::AnswerTimeoutMs + 10000);
}

void TestStatusBar::warningAfterAnErrorOpensTheLog()
{
    TempFolders folders;
    StatusBarRun run(folders, {});
    QVERIFY(run.run.start());
    QVERIFY(!run.shows(QStringLiteral("warningButton")));
    ErrorLog& log = run.run.session->errorLog();
    log.logError(5, QStringLiteral("Test.Procedure"), QStringLiteral("something failed"));
    QVERIFY(run.shows(QStringLiteral("warningButton")));
    QCOMPARE(run.warning()->text(), QStringLiteral("Errors logged"));

    QVERIFY(run.run.opener.opened.isEmpty());
    QTest::mouseClick(run.warning(), Qt::LeftButton);
    QCOMPARE(run.run.opener.opened, QStringList{log.pathname()});
    QCOMPARE(log.pathname(), folders.home() + QStringLiteral("/ErrorLog.txt"));
}

void TestStatusBar::droppedSpotsAreNamedInTheWarning()
{
    TempFolders folders;
    StatusBarRun run(folders, {});
    QVERIFY(run.run.start());
    // A source that cannot wait fills the ring in one go, before it drains: two too many.
    for (int i = 0; i < SpotQueue::SlotCount + 2; ++i)
        run.run.spot(QStringLiteral("QA%1XY").arg(i), QStringLiteral("14025.0"), QStringLiteral("1430"));
    QVERIFY(run.shows(QStringLiteral("warningButton")));
    QCOMPARE(run.warning()->text(), QStringLiteral("2 spots dropped"));
    QTRY_COMPARE(run.run.session->spotStore().entryCount(), qint64(SpotQueue::SlotCount));
    QCOMPARE(run.run.session->sourceStatus().droppedSpots(), 2);
}

QTEST_MAIN(TestStatusBar)
#include "tst_statusbar.moc"
