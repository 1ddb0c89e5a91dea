// The main window and a cluster window over the session's own sibling links: the radio through
// a real rigctld (Hamlib's dummy radio), a rigctld that stops answering or answers slowly, and
// a logging and a prefix-display program on the session bus.
#include "MainWindowRun.h"

#include "app/ui/SessionWindows.h"
#include "cluster/ClusterSubsystem.h"
#include "cluster/panes/ClickedLineDispatcher.h"
#include "cluster/parsing/ClusterIncoming.h"
#include "cluster/ui/ClusterWindow.h"
#include "cluster/ui/DialogFileChooser.h"
#include "config/PrivateSessionBus.h"
#include "config/ui/ConfigurationWindow.h"
#include "config/ui/StandardConfigDialogs.h"
#include "links/RigctldTransceiver.h"
#include "links/SiblingLinks.h"
#include "links/TaggedRecord.h"
#include "spots/SpotQueue.h"
#include "spots/SpotRecord.h"
#include "support/DummyRig.h"
#include "support/FakeSibling.h"
#include "view/DisplayModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTcpServer>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <memory>

using namespace tallyburn;
using namespace tallyburn::test;

namespace {

constexpr int kPastRetryMs = RigctldTransceiver::RetryIntervalMs + RigctldTransceiver::AnswerTimeoutMs + 5000;

QByteArray rigctldIni(quint16 port)
{
    return "[Transceiver]\nSource=rigctld\nRigctldPort=" + QByteArray::number(port) + '\n';
}

// A rigctld whose radio takes `delayMs` for every command, as one behind a slow serial line:
// each answer is written from a timer of this process's event loop, so a window that waited
// for an answer would never get it.
class SlowRig : public QObject {
public:
    explicit SlowRig(int delayMs) : m_delayMs(delayMs)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = m_server.nextPendingConnection()) {
                client->setParent(this);
                connect(client, &QTcpSocket::readyRead, this, [this, client] { onReadyRead(client); });
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    qint64 hz() const { return m_hz; }
    QString mode() const { return m_mode; }

private:
    void onReadyRead(QTcpSocket* client)
    {
        while (client->canReadLine()) {
            const QString line = QString::fromLatin1(client->readLine()).trimmed();
            QTimer::singleShot(m_delayMs, client, [this, client, line] { client->write(answer(line)); });
        }
    }

    QByteArray answer(const QString& line)
    {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (line == u"f")
            return QByteArray::number(m_hz) + '\n';
        if (line == u"m")
            return m_mode.toLatin1() + "\n2400\n";
        if (words.size() == 2 && words.at(0) == u"F") {
            m_hz = words.at(1).toLongLong();
            return "RPRT 0\n";
        }
        if (words.size() == 3 && words.at(0) == u"M") {
            m_mode = words.at(1);
            return "RPRT 0\n";
        }
        return "RPRT -1\n";
    }

    int m_delayMs;
    QTcpServer m_server;
    qint64 m_hz = 3525000;
    QString m_mode = QStringLiteral("CW");
};

// A progress list of the 15 pieces with `piece` at `position`.
QString pieceAt(int position, const QString& piece)
{
    QString list;
    for (int i = 0; i < 15; ++i)
        list += (i == position ? piece : QString()) + u'|';
    return list;
}

// One run with its main window and the window of cluster slot 0, both on the session's links.
struct SiblingRun {
    MainWindowRun run;
    std::unique_ptr<ClickedLineDispatcher> clickedLines;
    DialogFileChooser files; // never asked here
    std::unique_ptr<ClusterWindow> cluster;

    SiblingRun(const TempFolders& folders, const QByteArray& ini) : run(folders, ini)
    {
        run.sessionLinks = true;
    }
    ~SiblingRun() { cluster.reset(); }

    bool start()
    {
        if (!run.start(24 * 3600 * 1000))
            return false;
        Session& session = *run.session;
        clickedLines = std::make_unique<ClickedLineDispatcher>(session.bandModes(), session.siblingLinks());
        QObject::connect(clickedLines.get(), &ClickedLineDispatcher::callsignSelected, run.window.get(),
                         &MainWindow::setCallsign);
        const ClusterWindow::Services services{session.clusters(),  session.parameters(), session.settings(),
                                               session.expansion(), session.desktop(),    session.errorLog(),
                                               run.messages,        *clickedLines,        files};
        cluster = std::make_unique<ClusterWindow>(0, services, session.clusterIncoming(0));
        cluster->start();
        run.window->show();
        cluster->show();
        return QTest::qWaitForWindowExposed(run.window.get()) && QTest::qWaitForWindowExposed(cluster.get());
    }

    SiblingLinks& links() { return run.session->siblingLinks(); }
    QTableView* grid() { return run.window->findChild<QTableView*>(); }
    QPushButton* button(const char* name) { return run.window->findChild<QPushButton*>(QLatin1String(name)); }
    QLineEdit* callsignEdit() { return run.window->findChild<QLineEdit*>(QStringLiteral("callsignEdit")); }
    bool radioButtonsEnabled()
    {
        return button("telnetButton")->isEnabled() && button("localButton")->isEnabled()
               && button("frequencyFilterButton")->isEnabled();
    }
    bool radioButtonsDisabled()
    {
        return !button("telnetButton")->isEnabled() && !button("localButton")->isEnabled()
               && !button("frequencyFilterButton")->isEnabled();
    }

    void spot(const QString& callsign, const QString& kHz, const QString& band, const QString& mode)
    {
        const QString date = run.clock.utcNow().date().toString(run.session->spotDatePattern());
        run.session->spotQueue().enqueueSpot(callsign, kHz, QStringLiteral("1430Z"), date,
                                             QStringLiteral("K1ABC"), QStringLiteral("NODE"), band, mode,
                                             QStringLiteral("NA-E"), QString());
    }

    // The grid's row of the entry of that callsign, -1 while there is none.
    int rowOf(const QString& callsign)
    {
        DisplayModel& model = run.session->displayModel();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.recordAt(row)->text(SpotField::Callsign) == callsign)
                return row;
        }
        return -1;
    }
    SpotRecord entryOf(const QString& callsign)
    {
        return *run.session->displayModel().recordAt(rowOf(callsign));
    }

    void clickRow(int row)
    {
        QTableView* view = grid();
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // A line from the node, double-clicked in the receive pane.
    void doubleClickPaneLine(const QString& line)
    {
        run.session->clusterIncoming(0).processIncoming(line + QStringLiteral("\r\n"));
        auto* pane = cluster->findChild<QPlainTextEdit*>(QStringLiteral("receivePane"));
        QTextBlock block = pane->document()->firstBlock();
        while (block.isValid() && !block.text().contains(line.trimmed()))
            block = block.next();
        QVERIFY2(block.isValid(), qPrintable(line));
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 5);
        QTest::mouseDClick(pane->viewport(), Qt::LeftButton, {}, pane->cursorRect(cursor).center());
    }
};

} // namespace

class TestSiblingWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void radioFollowsTheWindowsAndTheButtonsFollowTheLink();
    void stoppedRigctldNeverBlocksTheWindow();
    void slowRadioNeverStallsTheWindow();
    void transceiverProgramStartingLaterIsLinked();
    void loggerCommandsReachTheWindow();
    void sourceChosenInTheConfigurationWindowTakesOverAtOnce();

private:
    std::unique_ptr<PrivateSessionBus> m_bus;
};

void TestSiblingWindows::initTestCase()
{
    // The session's bus is this test's own: another test's run, meanwhile on the shared bus,
    // would otherwise take the program's name and link to the fake siblings.
    m_bus = std::make_unique<PrivateSessionBus>();
    QVERIFY2(m_bus->isRunning(), "no session bus: dbus-daemon did not start");
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
}

void TestSiblingWindows::radioFollowsTheWindowsAndTheButtonsFollowTheLink()
{
    const quint16 port = freePort();
    auto rig = std::make_unique<DummyRig>(port);
    QVERIFY2(rig->start(), "rigctld -m 1 did not start (Debian package libhamlib-utils)");
    QCOMPARE(rig->ask("F 3525000", 1), QStringList{"RPRT 0"});
    TempFolders folders;
    SiblingRun run(folders, rigctldIni(port));
    QVERIFY(run.start());
    QTRY_VERIFY(run.radioButtonsEnabled());
    QVERIFY(run.run.window->windowTitle().contains("[TLV]"));
    QTRY_COMPARE(run.links().transceiverFrequencyText(), "3525.00");

    // A click on a grid row tunes the dummy radio.
    run.spot("QA1BC", "14025.0", "20M", "CW");
    run.spot("QA3CD", "7012.0", "40M", "CW");
    QTRY_VERIFY(run.rowOf("QA1BC") >= 0 && run.rowOf("QA3CD") >= 0);
    run.clickRow(run.rowOf("QA1BC"));
    QCOMPARE(run.callsignEdit()->text(), "QA1BC");
    QTRY_COMPARE(rig->ask("f", 1), QStringList{"14025000"});
    QCOMPARE(rig->ask("m", 2).value(0), "CW");

    // So does a spot line double-clicked in a cluster pane, in the band plan's sideband.
    run.doubleClickPaneLine("DX de K1ABC:     14195.0  QA2XY        59 up 5             1432Z");
    QCOMPARE(run.callsignEdit()->text(), "QA2XY");
    QTRY_COMPARE(rig->ask("f", 1), QStringList{"14195000"});
    QCOMPARE(rig->ask("m", 2).value(0), "USB");

    // The dial turned elsewhere is what the Freq filter and a local note take.
    QCOMPARE(rig->ask("F 7010500", 1), QStringList{"RPRT 0"});
    QCOMPARE(rig->ask("M LSB 0", 1), QStringList{"RPRT 0"});
    QTRY_COMPARE(run.links().transceiverModeText(), "LSB");
    QTRY_COMPARE(run.links().transceiverFrequencyText(), "7010.50");
    run.button("frequencyFilterButton")->click();
    QTRY_COMPARE(run.run.session->displayModel().rowCount(), 1);
    QCOMPARE(run.rowOf("QA3CD"), 0);
    run.callsignEdit()->setText("QA9ZZ");
    run.button("localButton")->click();
    QTRY_VERIFY(run.rowOf("QA9ZZ") >= 0);
    const SpotRecord note = run.entryOf("QA9ZZ");
    QCOMPARE(note.text(SpotField::Mode), "LSB");
    QCOMPARE(note.text(SpotField::Frequency).toDouble(), 7010.5);

    // rigctld gone: the buttons go and the caption drops the link; back when it returns.
    rig->kill();
    QTRY_VERIFY(run.radioButtonsDisabled());
    QVERIFY(!run.run.window->windowTitle().contains("TLV"));
    run.clickRow(0); // tunes nothing, and does not wait for anything
    rig = std::make_unique<DummyRig>(port);
    QVERIFY(rig->start());
    QTRY_VERIFY_WITH_TIMEOUT(run.radioButtonsEnabled(), kPastRetryMs);
    QTRY_VERIFY(run.run.window->windowTitle().contains("[TLV]"));
}

void TestSiblingWindows::stoppedRigctldNeverBlocksTheWindow()
{
    const quint16 port = freePort();
    DummyRig rig(port);
    QVERIFY2(rig.start(), "rigctld -m 1 did not start (Debian package libhamlib-utils)");
    TempFolders folders;
    SiblingRun run(folders, rigctldIni(port));
    QVERIFY(run.start());
    run.spot("QA1BC", "14025.0", "20M", "CW");
    QTRY_VERIFY(run.radioButtonsEnabled() && run.rowOf("QA1BC") == 0);

    // rigctld still holds the connection but answers nothing, as with a radio switched off
    // behind it: clicks and typing go on, and the link is given up.
    rig.pause();
    run.clickRow(0);
    QTest::keyClicks(run.callsignEdit(), " up 2");
    QCOMPARE(run.callsignEdit()->text(), "QA1BC up 2");
    QTRY_VERIFY_WITH_TIMEOUT(run.radioButtonsDisabled(), kPastRetryMs);
    QCOMPARE(run.links().transceiverFrequencyText(), QString());
    run.button("telnetButton")->click(); // disabled: nothing goes anywhere
    rig.resume();
    QTRY_VERIFY_WITH_TIMEOUT(run.radioButtonsEnabled(), kPastRetryMs);
}

void TestSiblingWindows::slowRadioNeverStallsTheWindow()
{
    SlowRig rig(300);
    QVERIFY(rig.port() != 0);
    TempFolders folders;
    SiblingRun run(folders, rigctldIni(rig.port()));
    QVERIFY(run.start());
    run.spot("QA1BC", "21025.0", "15M", "CW");
    QTRY_VERIFY(run.radioButtonsEnabled() && run.rowOf("QA1BC") == 0);
    QSignalSpy links(&run.links(), &SiblingLinks::linkChanged);

    // The click is over long before the radio has done anything: its answers need this very
    // event loop.
    run.clickRow(0);
    QCOMPARE(rig.hz(), 3525000);
    QTRY_COMPARE(rig.hz(), 21025000);
    QTRY_COMPARE(run.links().transceiverFrequencyText(), "21025.00");
    // Slow is not gone: the link stayed up all along.
    QVERIFY(links.isEmpty());
    QVERIFY(run.radioButtonsEnabled());
}

void TestSiblingWindows::transceiverProgramStartingLaterIsLinked()
{
    TempFolders folders;
    SiblingRun run(folders, {});
    QVERIFY(run.start());
    QVERIFY(run.radioButtonsDisabled());
    QVERIFY(!run.run.window->windowTitle().contains(u'['));
    run.spot("QA1BC", "14025.0", "20M", "CW");
    QTRY_VERIFY(run.rowOf("QA1BC") == 0);

    // The transceiver program starts after this program and says so.
    FakeSibling tolvane(m_bus->address());
    QVERIFY(tolvane.start("CI-V Tolvane", {"CIV_TolvaneUI/FreqDisplay=7010.5", "DDEServer/Mode=LSB",
                                           "DDEServer/DDECommand=DDECommand"}));
    QCOMPARE(tolvane.call("Tallyburn", "DDEClient", "000start"), "accepted");
    QTRY_VERIFY(run.radioButtonsEnabled());
    QTRY_VERIFY(run.run.window->windowTitle().contains("[TLV]"));
    QCOMPARE(run.links().transceiverFrequencyText(), "7010.5");

    // Its dial, as it announces it.
    QVERIFY(tolvane.set("CIV_TolvaneUI/FreqDisplay", "14030.0"));
    QVERIFY(tolvane.set("DDEServer/Mode", "CW"));
    QTRY_COMPARE(run.links().transceiverModeText(), "CW");
    QCOMPARE(run.links().transceiverFrequencyText(), "14030.0");

    // A picked entry tunes it.
    run.clickRow(0);
    QTRY_VERIFY(!tolvane.executed()
                     .filter(QRegularExpression("^DDEServer 000xcvrfreqmode<xcvrfreq:\\d+> *"
                                                "14025\\.0<xcvrmode:2>CW$"))
                     .isEmpty());

    // Switched off: the buttons go at once.
    tolvane.stop();
    QTRY_VERIFY(run.radioButtonsDisabled());
    QVERIFY(!run.run.window->windowTitle().contains("TLV"));
}

void TestSiblingWindows::loggerCommandsReachTheWindow()
{
    FakeSibling brinmark(m_bus->address());
    QVERIFY(brinmark.start("Brinmark", {"DDEClient/RequestDDEConnection=RequestDDEConnection",
                                        "DDEServer/DDECommand=DDECommand"}));
    FakeSibling orlinde(m_bus->address());
    QVERIFY(orlinde.start("Orlinde", {"DDEServer/SpotPrefix=", "DDEServer/DDECommand=DDECommand"}));
    TempFolders folders;
    SiblingRun run(folders, {});
    QVERIFY(run.start());
    // Told that this program runs, and linked to.
    QTRY_VERIFY(brinmark.executed().contains("DDEClient 004start"));
    QTRY_VERIFY(run.run.window->windowTitle().contains("[BRM,ORL]"));
    // Without the transceiver program the radio's buttons stay off.
    QVERIFY(run.radioButtonsDisabled());

    run.spot("F5ZZZ", "1830.0", "160M", "CW");
    QTRY_VERIFY(run.rowOf("F5ZZZ") == 0);
    QCOMPARE(run.entryOf("F5ZZZ").text(SpotField::DXCCPrefix), "F");
    // The prefix display heard of the new entry.
    QTRY_VERIFY(orlinde.executed().filter("DDEServer 003plotfullcall<prefix:1>F<band:4>160M<mode:2>CW").size()
                == 1);

    QCOMPARE(brinmark.call("Tallyburn", "DDEServer", "001spotstation<call:5>QA1BC"), "accepted");
    QCOMPARE(run.callsignEdit()->text(), "QA1BC");

    // The logger logged a contact with an F station on 160 m CW: the entry's award fields
    // follow.
    const QString progress = pieceAt(12, "F");
    const QString record =
        TaggedRecord::makeTaggedField("call", "F6AAA") + TaggedRecord::makeTaggedField("band", "160M")
        + TaggedRecord::makeTaggedField("mode", "CW") + TaggedRecord::makeTaggedField("dxcc", "F")
        + TaggedRecord::makeTaggedField("progress", progress);
    QCOMPARE(brinmark.call("Tallyburn", "DDEServer", "001updateprogress" + record), "accepted");
    QTRY_COMPARE(run.entryOf("F5ZZZ").text(SpotField::ModeProgress), "F");

    // A record without its five fields is refused and logged, and changes nothing.
    const SpotRecord before = run.entryOf("F5ZZZ");
    QCOMPARE(brinmark.call("Tallyburn", "DDEServer", "001updateprogress<call:5>F6AAA"), "refused");
    QVERIFY(readFile(folders.home() + "/ErrorLog.txt").contains("CommandServer.Execute"));
    QCOMPARE(run.entryOf("F5ZZZ"), before);

    // A picked entry goes to the logger.
    run.clickRow(0);
    QTRY_VERIFY(brinmark.executed().contains("DDEServer 001newcallsign<callsign:5>F5ZZZ"));

    // The logger closed by its operator: its link closes with it.
    QVERIFY(brinmark.quit());
    QTRY_VERIFY(!run.run.window->windowTitle().contains("BRM"));
    QVERIFY(!run.links().isLinkUp(SiblingLinks::Sibling::Logger));
}

void TestSiblingWindows::sourceChosenInTheConfigurationWindowTakesOverAtOnce()
{
    FakeSibling tolvane(m_bus->address());
    QVERIFY(tolvane.start("CI-V Tolvane", {"CIV_TolvaneUI/FreqDisplay=7010.5", "DDEServer/Mode=LSB",
                                           "DDEServer/DDECommand=DDECommand"}));
    const quint16 port = freePort();
    DummyRig rig(port);
    QVERIFY2(rig.start(), "rigctld -m 1 did not start (Debian package libhamlib-utils)");
    QCOMPARE(rig.ask("F 3525000", 1), QStringList{"RPRT 0"});
    TempFolders folders;
    SiblingRun run(folders, {});
    QVERIFY(run.start());
    StandardConfigDialogs dialogs; // never asked here
    ConfigurationWindow config(sessionwindows::configurationWindowServices(*run.run.session),
                               run.run.messages, dialogs);
    config.showConfig(ConfigurationWindow::SpotSources);
    auto* source = config.findChild<QComboBox*>("transceiverSourceCombo");
    auto* host = config.findChild<QLineEdit*>("rigctldHostEdit");
    auto* portSpin = config.findChild<QSpinBox*>("rigctldPortSpin");
    QVERIFY(source && host && portSpin);
    QTRY_VERIFY(run.radioButtonsEnabled()); // the transceiver program, by default
    run.spot("QA1BC", "14025.0", "20M", "CW");
    run.spot("QA3CD", "7012.0", "40M", "CW");
    QTRY_VERIFY(run.rowOf("QA1BC") >= 0 && run.rowOf("QA3CD") >= 0);

    // rigctld chosen, its address typed as host:port: no restart, the radio is linked.
    source->setCurrentIndex(source->findText("rigctld"));
    host->setFocus();
    host->selectAll();
    QTest::keyClicks(host, "127.0.0.1:" + QString::number(port));
    QTest::keyClick(host, Qt::Key_Return);
    QTRY_COMPARE(run.links().transceiverFrequencyText(), "3525.00");
    QVERIFY(run.radioButtonsEnabled());
    QVERIFY(run.run.window->windowTitle().contains("[TLV]"));
    // Other settings changing leave the radio's link as it is.
    QSignalSpy links(&run.links(), &SiblingLinks::linkChanged);
    run.run.session->parameters().notifyChanged();
    QVERIFY(links.isEmpty());
    const int sentToTolvane = tolvane.executed().size();
    run.clickRow(run.rowOf("QA1BC"));
    QTRY_COMPARE(rig.ask("f", 1), QStringList{"14025000"});
    QCOMPARE(rig.ask("m", 2).value(0), "CW");
    // The transceiver program is let go: its dial is not read, and nothing goes to it.
    QVERIFY(tolvane.set("CIV_TolvaneUI/FreqDisplay", "21030.0"));
    QTRY_COMPARE(run.links().transceiverFrequencyText(), "14025.00");
    QCOMPARE(tolvane.executed().size(), sentToTolvane);
    QVERIFY(readFile(folders.configRoot() + "/Corvalet/Tallyburn.ini").contains("source=rigctld"));

    // None: the buttons and the caption drop the link, and a click tunes nothing.
    source->setCurrentIndex(source->findText("None"));
    QVERIFY(run.radioButtonsDisabled());
    QVERIFY(!run.run.window->windowTitle().contains("TLV"));
    QCOMPARE(run.links().transceiverFrequencyText(), QString());
    QVERIFY(!host->isEnabled() && !portSpin->isEnabled());
    run.clickRow(run.rowOf("QA3CD"));
    QCOMPARE(run.callsignEdit()->text(), "QA3CD");
    QCOMPARE(rig.ask("f", 1), QStringList{"14025000"});
    QCOMPARE(tolvane.executed().size(), sentToTolvane);

    // Back to the transceiver program: asked at once, and tuned by the next click.
    source->setCurrentIndex(source->findText("Transceiver program of the suite"));
    QTRY_VERIFY(run.radioButtonsEnabled());
    QCOMPARE(run.links().transceiverFrequencyText(), "21030.0");
    run.clickRow(run.rowOf("QA3CD"));
    QTRY_VERIFY(!tolvane.executed()
                     .filter(QRegularExpression("^DDEServer 000xcvrfreqmode<xcvrfreq:\\d+> *"
                                                "7012\\.0<xcvrmode:2>CW$"))
                     .isEmpty());
    QCOMPARE(rig.ask("f", 1), QStringList{"14025000"});
    config.allowClose();
}

QTEST_MAIN(TestSiblingWindows)
#include "tst_siblingwindows.moc"
