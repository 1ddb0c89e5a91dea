// A whole run without windows against a real ngircd on 127.0.0.1: with IRC enabled and
// auto-connect on, the run registers, joins the channel, answers the server, records what a
// relay bot posts there with the same annotation as cluster spots, and comes back after the
// server restarts. The password appears in no file.
#include "app/Session.h"
#include "cluster/parsing/Propagation.h"
#include "config/FirstRunPrompts.h"
#include "config/ParameterSet.h"
#include "irc/IrcConnection.h"
#include "spots/SpotRecord.h"
#include "support/CollectedMessages.h"
#include "support/IrcTestBot.h"
#include "support/ManualClock.h"
#include "support/NgircdServer.h"
#include "support/TestSupport.h"
#include "view/DisplayModel.h"

#include <QDirIterator>
#include <QTest>

using namespace tallyburn;

namespace {

constexpr int kWait = 20000;

bool anyFileContains(const QString& folder, const QByteArray& text)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (test::readFile(it.next()).contains(text))
            return true;
    }
    return false;
}

} // namespace

class TestIrcPipeline : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void relaySpotsBecomeAnnotatedEntries();
};

void TestIrcPipeline::relaySpotsBecomeAnnotatedEntries()
{
    test::NgircdServer server;
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    test::TempFolders folders;
    test::writeFile(folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.ini"),
                    QStringLiteral("[General]\nCallsign=W1XYZ\nOperatorLocation=1\n"
                                   "[Cluster]\nIRCEnabled=1\nIRCAutoConnect=1\nIRCHost=127.0.0.1:%1\n"
                                   "IRCChannel=CQDX\nIRCCaption=CQDX\nIRCUsername=W1XYZ\nIRCFirstName=Op\n"
                                   "IRCPassword=lanmor\nIRCBotNicks=DXS RELAY1\n")
                            .arg(server.port())
                            .toUtf8()
                        + test::kEphemeralWebPortIni);
    ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(14, 35, 10), Qt::UTC));
    test::CollectedMessages messages;
    UnattendedPrompts prompts;
    Session session({folders.home(), folders.configRoot()}, clock, messages, prompts);
    session.setClockInterval(10);
    QVERIFY(session.start());
    session.irc().setLinkInterval(50); // the 10 seconds, shortened
    QTRY_VERIFY_WITH_TIMEOUT(session.irc().socketStateName() == QLatin1String("connected")
                                 && !session.irc().isAwaitingJoin(),
                             kWait);

    test::IrcTestBot bot("DXS");
    bot.connectTo(server.port());
    QTRY_VERIFY_WITH_TIMEOUT(bot.isRegistered(), kWait);
    bot.join("#CQDX");
    // Our nick is in the channel: the JOIN went out after the message of the day.
    QTRY_VERIFY_WITH_TIMEOUT(bot.hasLineContaining("353 DXS = #CQDX :") && bot.hasLineContaining("W1XYZ"),
                             kWait);
    bot.say("#CQDX", "DX DL1ABC 14025.0 JA1XYZ up 2 1434");
    bot.say("#CQDX", "DX W1XYZ 3525.0 OH0XX RTTY test 1430");
    bot.say("#CQDX", "DX WWV de W1AW <18>: SFI=151, A=5, K=2, No Storms -> No Storms");

    DisplayModel& model = session.displayModel();
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 2, kWait);
    for (int row = 0; row < model.rowCount(); ++row) {
        const SpotRecord entry = *model.recordAt(row);
        const QString call = entry.text(SpotField::Callsign);
        const bool ja = call == QLatin1String("JA1XYZ");
        QVERIFY2(ja || call == QLatin1String("OH0XX"), qPrintable(call));
        QCOMPARE(entry.text(SpotField::DXCCPrefix), ja ? QStringLiteral("JA") : QStringLiteral("OH0"));
        QCOMPARE(entry.text(SpotField::Band), ja ? QStringLiteral("20M") : QStringLiteral("80M"));
        QCOMPARE(entry.text(SpotField::Mode), ja ? QStringLiteral("CW") : QStringLiteral("RTTY"));
        QCOMPARE(entry.text(SpotField::Origin), ja ? QStringLiteral("EU") : QStringLiteral("NA-E"));
        QCOMPARE(entry.text(SpotField::Notes), ja ? QStringLiteral("up 2") : QStringLiteral("RTTY test"));
        QCOMPARE(entry.text(SpotField::Network), QStringLiteral("CQDX"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(session.propagation().sfi(), QStringLiteral("151"), kWait);

    // The server restarts; the supervision brings the link back and the channel is joined again.
    server.stop();
    QTRY_VERIFY_WITH_TIMEOUT(session.irc().socketStateName() != QLatin1String("connected"), kWait);
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    QTRY_VERIFY_WITH_TIMEOUT(session.irc().socketStateName() == QLatin1String("connected")
                                 && !session.irc().isAwaitingJoin(),
                             kWait);
    test::IrcTestBot again("RELAY1"); // a relay named in the settings
    again.connectTo(server.port());
    QTRY_VERIFY_WITH_TIMEOUT(again.isRegistered(), kWait);
    again.join("#CQDX");
    again.say("#CQDX", "DX DL1ABC 7010.0 VU2TMP cq 1435");
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 3, kWait);

    // IRC unchecked: the link ends at once; checked again, the supervision brings it back.
    session.parameters().irc.enabled = false;
    session.parameters().notifyChanged();
    QCOMPARE(session.irc().socketStateName(), QStringLiteral("closed"));
    QVERIFY(session.irc().isConnectShowing());
    QTRY_VERIFY_WITH_TIMEOUT(again.hasLineContaining("W1XYZ!~W1XYZ@127.0.0.1 QUIT"), kWait);
    session.parameters().irc.enabled = true;
    session.parameters().notifyChanged();
    QTRY_VERIFY_WITH_TIMEOUT(again.hasLineContaining("W1XYZ!~W1XYZ@127.0.0.1 JOIN"), kWait);

    session.shutdown();
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(QLatin1Char('\n'))));
    QVERIFY(!anyFileContains(folders.home(), "lanmor"));
    QVERIFY(!anyFileContains(folders.configRoot(), "lanmor"));
}

QTEST_GUILESS_MAIN(TestIrcPipeline)
#include "tst_ircpipeline.moc"
