/*
 * Runs a whole session and its main window against a rigctld process and checks the link in both
 * directions. An ini file written before the session starts points it at the port the rig listens
 * on. A spot put in the queue becomes a grid row, and a click on that row has to reach the rig,
 * while a frequency set straight on the rig has to show up in the session. The rig is then killed
 * and started again, with the buttons showing the state of the link.
 */
#include "app/Session.h"
#include "app/ui/SessionWindows.h"
#include "common/ProgramFolders.h"
#include "config/FirstRunPrompts.h"
#include "links/RigctldTransceiver.h"
#include "links/SiblingLinks.h"
#include "spots/SpotQueue.h"
#include "support/CollectedMessages.h"
#include "support/DummyRig.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"
#include "view/ui/MainWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace tallyburn;
using namespace tallyburn::test;

namespace {

// Longest wait for a new connection: one full retry interval, one full answer timeout, and 5
// seconds to spare for a slow machine.
constexpr int kPastRetryMs = RigctldTransceiver::RetryIntervalMs + RigctldTransceiver::AnswerTimeoutMs + 5000;

} // namespace

// The program with rigctld as its transceiver source, against Hamlib's dummy radio.
class TestRigctldRadio : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void radioFollowsTheGridAndTheButtonsFollowTheLink();
};

void TestRigctldRadio::radioFollowsTheGridAndTheButtonsFollowTheLink()
{
    // The same port serves the second rig further down, so the setting in the ini file stays valid
    // after the restart.
    const quint16 port = freePort();
    auto rig = std::make_unique<DummyRig>(port);
    QVERIFY2(rig->start(), "rigctld -m 1 did not start (Debian package libhamlib-utils)");
    QCOMPARE(rig->ask("F 3525000", 1), QStringList{"RPRT 0"});

    TempFolders folders;
    writeFile(folders.configRoot() + "/Corvalet/Tallyburn.ini",
              "[General]\nCallsign=W1XYZ\nOperatorLocation=1\n[Transceiver]\nSource=rigctld\nRigctldPort="
                  + QByteArray::number(port) + "\n");
    ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(14, 31), Qt::UTC));
    CollectedMessages messages;
    UnattendedPrompts prompts;
    auto session = std::make_unique<Session>(ProgramFolders{folders.home(), folders.configRoot()}, clock,
                                             messages, prompts);
    // 24 hours in milliseconds (86,400,000, which fits an int), so that no periodic tick falls
    // within the test.
    session->setClockInterval(24 * 3600 * 1000);
    QVERIFY(session->start());
    auto window =
        std::make_unique<MainWindow>(sessionwindows::mainWindowServices(*session), session->siblingLinks());
    sessionwindows::connectMainWindow(*session, *window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    auto* telnet = window->findChild<QPushButton*>("telnetButton");
    auto* local = window->findChild<QPushButton*>("localButton");
    auto* freq = window->findChild<QPushButton*>("frequencyFilterButton");
    QVERIFY(telnet && local && freq);
    // The link comes up through the event loop, so this one waits. The other two are then checked
    // without waiting, which requires all three buttons to change together.
    QTRY_VERIFY(telnet->isEnabled());
    QVERIFY(local->isEnabled() && freq->isEnabled());
    QVERIFY(window->windowTitle().contains("[TLV]"));
    QTRY_COMPARE(session->siblingLinks().transceiverFrequencyText(), "3525.00");

    // A click on a grid row tunes the dummy radio.
    const QString date = clock.utcNow().date().toString(session->spotDatePattern());
    // The spot is in kHz and the rig answers in Hz: 14025.0 here must come back as 14025000.
    session->spotQueue().enqueueSpot("QA1BC", "14025.0", "1430Z", date, "K1ABC", "NODE", "20M", "CW", "NA-E",
                                     QString());
    QTableView* grid = window->findChild<QTableView*>();
    QVERIFY(grid);
    QTRY_COMPARE(grid->model()->rowCount(), 1);
    const QRect rect = grid->visualRect(grid->model()->index(0, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    QTRY_COMPARE(rig->ask("f", 1), QStringList{"14025000"});
    // rigctld answers "m" with two lines, mode and passband; only the mode is compared.
    QCOMPARE(rig->ask("m", 2).value(0), "CW");

    // The dial turned elsewhere is what the program reads.
    QCOMPARE(rig->ask("F 7010500", 1), QStringList{"RPRT 0"});
    QTRY_COMPARE(session->siblingLinks().transceiverFrequencyText(), "7010.50");

    // rigctld gone: the buttons go, the window keeps answering; back when it returns.
    rig->kill();
    QTRY_VERIFY(!telnet->isEnabled());
    QVERIFY(!local->isEnabled() && !freq->isEnabled());
    rig = std::make_unique<DummyRig>(port);
    QVERIFY(rig->start());
    QTRY_VERIFY_WITH_TIMEOUT(telnet->isEnabled(), kPastRetryMs);

    // The window was built on the session's services and sibling links, so it has to go first.
    window.reset();
    session.reset();
}

QTEST_MAIN(TestRigctldRadio)
#include "tst_rigctldradio.moc"
