// The IRC connection against a real ngircd on 127.0.0.1 and, where the server must misbehave,
// against a raw TCP peer: registration, the JOIN after the message of the day, PING and PONG,
// relay-bot spots and WWV, chat, the keyboard, a line without end, a restart of the server.
#include "../cluster/ParserFixture.h"
#include "cluster/parsing/BandModeTable.h"
#include "cluster/parsing/LineAssembler.h"
#include "common/ErrorLog.h"
#include "common/LocaleInfo.h"
#include "config/ParameterSet.h"
#include "irc/IrcConnection.h"
#include "support/CollectedMessages.h"
#include "support/IrcTestBot.h"
#include "support/ManualClock.h"
#include "support/NgircdServer.h"
#include "support/TestSupport.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace tallyburn;
using test::IrcTestBot;
using test::NgircdServer;

namespace {

// Upper limit in milliseconds for each wait. The QTRY macros run the event loop and go on as soon
// as their condition holds, so a high limit costs time only when a test fails.
constexpr int kWait = 20000;

// One line as handed to the window, kept so that the tests can look at its text and role
// afterwards.
struct PaneLine {
    QString text;
    IrcPaneRole role;
    bool colorCodes;
};

// Everything the connection needs, in a fresh program folder, and what it hands on.
struct IrcRig {
    // Members are built in the order they are declared: the log needs the folder and the clock,
    // the services need everything above them, and the connection needs the services. Moving one
    // of them up would use a member that is not built yet.
    test::TempFolders folders;
    // A fixed time makes the time stamps in the expected texts constant, such as "20-Dec-2026
    // 1235Z".
    ManualClock clock{QDateTime(QDate(2026, 12, 20), QTime(12, 35, 10), Qt::UTC)};
    ErrorLog log{folders.home() + QStringLiteral("/ErrorLog.txt"), clock};
    ParameterSet parameters;
    test::CollectedMessages messages;
    BandModeTable bands;
    LocaleInfo locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    IrcServices services{
        parameters, log,    messages,       clock,
        bands,      locale, folders.home(), QLocale(QLocale::English, QLocale::UnitedStates)};
    IrcConnection connection{services};
    QList<SpotRequest> spots;
    QList<PropagationReport> reports;
    QList<PaneLine> pane;
    // Every line received from the server, including those such as PING that never reach the pane.
    QList<QString> lines;

    // Fills in a complete, enabled setup for a server on this machine at the given port, but does
    // not connect. A test can still change the parameters before it clicks Connect. The sinks and
    // slots capture this, so a rig has to stay where it was built.
    explicit IrcRig(quint16 port)
    {
        // Gives the spots their band and mode, such as 20M and CW for 14025.0.
        bands.loadFromContent(test::kTestBandPlan, nullptr);
        parameters.myCallsign = QStringLiteral("N0CALL");
        parameters.operatorLocation = 1;
        IrcFields& irc = parameters.irc;
        irc.hostName = QStringLiteral("127.0.0.1:%1").arg(port);
        // Set without the leading #; the connection adds it, as the JOIN of #CQDX in the tests
        // shows.
        irc.channel = QStringLiteral("CQDX");
        irc.hostCaption = QStringLiteral("CQDX");
        irc.userName = QStringLiteral("N0CALL");
        irc.firstName = QStringLiteral("Op Name");
        // A distinctive word, so the tests can search the pane and the log for it and prove that
        // the password is not written there.
        irc.password = QStringLiteral("lanmor");
        irc.enabled = true;
        connection.setSpotSink([this](const SpotRequest& r) { spots << r; });
        connection.setPropagationSink([this](const PropagationReport& r) { reports << r; });
        connection.setOriginLookup(test::fakeOrigin);
        connection.startSupervision();
        QObject::connect(&connection, &IrcConnection::paneLine, &connection,
                         [this](const QString& text, IrcPaneRole role, bool codes) {
                             pane << PaneLine{text, role, codes};
                         });
        QObject::connect(&connection, &IrcConnection::lineReceived, &connection,
                         [this](const QString& line) { lines << line; });
    }

    // Needs the whole text and the role to match, so a line shown in the wrong role counts as
    // missing.
    bool paneHas(const QString& text, IrcPaneRole role) const
    {
        for (const PaneLine& line : pane) {
            if (line.text == text && line.role == role)
                return true;
        }
        return false;
    }
    // Counts equal texts in any role; the comparison adds 1 or 0. Tests use it to tell one join
    // from two.
    int paneCount(const QString& text) const
    {
        int n = 0;
        for (const PaneLine& line : pane)
            n += line.text == text;
        return n;
    }
    // Compares only the start, because the rest of a server line, such as the name after PING, is
    // not of interest.
    int receivedCount(const QString& start) const
    {
        int n = 0;
        for (const QString& line : lines)
            n += line.startsWith(start);
        return n;
    }
    // Reads the file anew on each call, so it can be polled while the connection is still writing
    // to it.
    QByteArray logText() const { return test::readFile(log.pathname()); }
};

// The pane line for our own join, the sign that registration is complete and the channel is
// entered. Its time is that of the rig's clock.
const QString kOwnJoin = QStringLiteral("N0CALL has joined @ 20-Dec-2026 1235Z");

} // namespace

class TestIrcConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registersAndJoinsAfterTheMotd();
    void answersThePingsOfTheServer();
    void relayBotSpotsWwvAndChat();
    void keyboardAndTransmit();
    void reconnectsAfterAServerRestart();
    void endpointOfTheHostSetting_data();
    void endpointOfTheHostSetting();
    void rawPeerRegistrationKeepAliveAndFlood();
    void withoutHostNothingConnects();
};

// Goes through a whole connection and then asks the server itself, through a second client,
// whether we are in the channel.
void TestIrcConnection::registersAndJoinsAfterTheMotd()
{
    NgircdServer server;
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    IrcRig rig(server.port());
    rig.connection.connectClicked();
    // Checked without a wait: the button has to change with the click, before the server answers.
    QVERIFY(!rig.connection.isConnectShowing());

    QTRY_VERIFY_WITH_TIMEOUT(rig.paneHas(kOwnJoin, IrcPaneRole::Status), kWait);
    QVERIFY(!rig.connection.isAwaitingJoin());
    QCOMPARE(rig.connection.socketStateName(), QStringLiteral("connected"));
    QVERIFY(rig.paneHas(QStringLiteral("Connected to 127.0.0.1:%1 @ 20-Dec-2026 1235").arg(server.port()),
                        IrcPaneRole::Status));
    QVERIFY(rig.paneHas(QStringLiteral("End of MOTD command"), IrcPaneRole::Status));
    QVERIFY(rig.paneHas(QStringLiteral("Welcome to the Internet Relay Network N0CALL!~N0CALL@127.0.0.1"),
                        IrcPaneRole::Status));
    QCOMPARE(rig.connection.caption(), QStringLiteral("CQDX @ 20 Dec 26  1235Z [Tallyburn %1: connected] ")
                                           .arg(QStringLiteral(TALLYBURN_VERSION)));

    // The server tells the others in the channel that we joined: the JOIN went out once.
    IrcTestBot other("Q1AB");
    other.connectTo(server.port());
    QTRY_VERIFY_WITH_TIMEOUT(other.isRegistered(), kWait);
    other.sendRaw("NAMES #CQDX\r\n");
    // 353 is the reply that lists the names in a channel. The @ marks a channel operator, which
    // N0CALL is because its JOIN created the channel.
    QTRY_VERIFY_WITH_TIMEOUT(other.hasLineContaining("353 Q1AB = #CQDX :@N0CALL"), kWait);
    QCOMPARE(rig.paneCount(kOwnJoin), 1);

    // The password goes out in the registration, so neither the pane nor the log may repeat it.
    for (const PaneLine& line : rig.pane)
        QVERIFY2(!line.text.contains(QLatin1String("lanmor")), qPrintable(line.text));
    QVERIFY(!rig.logText().contains("lanmor"));
}

void TestIrcConnection::answersThePingsOfTheServer()
{
    NgircdServer server;
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    IrcRig rig(server.port());
    rig.connection.connectClicked();
    // ngircd pings an idle client and drops one that does not answer; a second PING comes
    // only after the first was answered.
    QTRY_VERIFY_WITH_TIMEOUT(rig.receivedCount(QStringLiteral("PING ")) >= 2,
                             6 * NgircdServer::kPingTimeout * 1000);
    QCOMPARE(rig.connection.socketStateName(), QStringLiteral("connected"));
    // Makes sure that the pane was filled at all; with an empty pane the next check would prove
    // nothing.
    QVERIFY(rig.pane.size() > 0);
    QVERIFY(!rig.paneHas(QStringLiteral("PING :") + NgircdServer::serverName(), IrcPaneRole::Status));
}

// Messages of the relay bot are sorted into spots, propagation reports and chat, while the same
// text from anyone else is always chat.
void TestIrcConnection::relayBotSpotsWwvAndChat()
{
    NgircdServer server;
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    IrcRig rig(server.port());
    rig.connection.connectClicked();
    QTRY_VERIFY_WITH_TIMEOUT(rig.paneHas(kOwnJoin, IrcPaneRole::Status), kWait);

    IrcTestBot bot("DXS");
    bot.connectTo(server.port());
    QTRY_VERIFY_WITH_TIMEOUT(bot.isRegistered(), kWait);
    bot.join("#CQDX");
    // The bot speaks only after we have seen it join, so both are in the channel and no line is
    // lost.
    QTRY_VERIFY_WITH_TIMEOUT(rig.paneHas(QStringLiteral("DXS has joined"), IrcPaneRole::Status), kWait);
    bot.say("#CQDX", "DX Q1AB 14025.0 Q9XY up 2 599 1234");
    bot.say("#CQDX", "DX W3LPL 14085.5 Q8AA psk31 cq 1236");
    bot.say("#CQDX", "DX WWV de W1AW <18>: SFI=152, A=8, K=2, No Storms -> No Storms");
    // The flux is not a number, so this line gives no report, and the check of the pane below
    // shows that it does not turn into chat either.
    bot.say("#CQDX", "DX WWV de W1AW <18>: SFI=high, A=8, K=2, No Storms");
    bot.say("#CQDX", "relay restarting");
    // Split because A is a hex digit and would be taken into the escape. The pane shows this
    // action as "* DXS waves".
    bot.say("#CQDX", "\x01"
                     "ACTION waves\x01");
    // Sent last on purpose. The server passes on the bot's lines in order, so once this one shows,
    // all those before it have been handled and can be checked without waiting.
    bot.say("N0CALL", "private \x03"
                      "4red\x03 word");

    QTRY_VERIFY_WITH_TIMEOUT(rig.paneHas(QStringLiteral("<DXS:N0CALL> private \x03"
                                                        "4red\x03 word"),
                                         IrcPaneRole::Private),
                             kWait);
    QCOMPARE(rig.spots.size(), 2);
    const QString today = rig.locale.formatSpotDate(QDate(2026, 12, 20));
    // From "DX Q1AB 14025.0 Q9XY up 2 599 1234": the station heard comes first, the last word
    // becomes the time 1234Z, Q1AB is the reporting station, and what lies between is the comment.
    QCOMPARE(rig.spots[0],
             (SpotRequest{"Q9XY", "14,025.0", "1234Z", today, "Q1AB", "CQDX", "20M", "CW", "?", "up 2 599"}));
    QCOMPARE(rig.spots[1], (SpotRequest{"Q8AA", "14,085.5", "1236Z", today, "W3LPL", "CQDX", "20M", "PSK",
                                        "NA-E", "psk31 cq"}));
    QCOMPARE(rig.reports.size(), 1);
    QCOMPARE(rig.reports[0].sfi, QStringLiteral("152"));
    QCOMPARE(rig.reports[0].a, QStringLiteral("8"));
    QCOMPARE(rig.reports[0].k, QStringLiteral("2"));
    QVERIFY(rig.paneHas(QStringLiteral("<DXS> relay restarting"), IrcPaneRole::Received));
    QVERIFY(rig.paneHas(QStringLiteral("* DXS waves"), IrcPaneRole::Received));
    // Spots and WWV lines must not show up as chat. This has to run before the next step, which
    // puts a line with Q9XY into the pane legitimately.
    for (const PaneLine& line : rig.pane)
        QVERIFY2(!line.text.contains(QLatin1String("Q9XY")) && !line.text.contains(QLatin1String("WWV")),
                 qPrintable(line.text));

    // A chatting station posting the same text is chat.
    IrcTestBot station("Q1AB");
    station.connectTo(server.port());
    QTRY_VERIFY_WITH_TIMEOUT(station.isRegistered(), kWait);
    station.join("#CQDX");
    // No wait is needed after join(): both commands use one connection and the server handles them
    // in order.
    station.say("#CQDX", "DX Q1AB 14025.0 Q9XY up 2 599 1234");
    QTRY_VERIFY_WITH_TIMEOUT(
        rig.paneHas(QStringLiteral("<Q1AB> DX Q1AB 14025.0 Q9XY up 2 599 1234"), IrcPaneRole::Received),
        kWait);
    QCOMPARE(rig.spots.size(), 2);

    // A line of 100 kB without an end does not reach us through the server, and the
    // connection keeps working.
    bot.sendRaw("PRIVMSG #CQDX :" + QByteArray(100 * 1024, 'x'));
    // Comes from the other station, because the bot's own line is still open and anything it sent
    // now would be added to it.
    station.say("#CQDX", "still here");
    QTRY_VERIFY_WITH_TIMEOUT(rig.paneHas(QStringLiteral("<Q1AB> still here"), IrcPaneRole::Received), kWait);
    QVERIFY(rig.connection.pendingLineSize() <= LineAssembler::DefaultCapacity);
}

// What is typed or sent by a macro is checked twice: at once as an echo in the pane, and then as
// it arrives at a second client in the channel.
void TestIrcConnection::keyboardAndTransmit()
{
    NgircdServer server;
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    IrcRig rig(server.port());
    // The station enters the channel before the rig connects, so it receives everything that the
    // rig sends there.
    IrcTestBot station("Q1AB");
    station.connectTo(server.port());
    QTRY_VERIFY_WITH_TIMEOUT(station.isRegistered(), kWait);
    station.join("#CQDX");

    // While disconnected, a macro's line goes nowhere.
    rig.connection.transmit(QStringLiteral("PRIVMSG #CQDX :early"));
    QVERIFY(rig.pane.isEmpty());

    rig.connection.connectClicked();
    QTRY_VERIFY_WITH_TIMEOUT(rig.paneHas(kOwnJoin, IrcPaneRole::Status), kWait);
    rig.connection.sendKeyboardLine(QStringLiteral("hello channel"), false, QString());
    QVERIFY(rig.paneHas(QStringLiteral("<N0CALL> hello channel"), IrcPaneRole::Transmitted));
    // With the flag set, the line goes to the named station and not to the channel, and the echo
    // shows both names.
    rig.connection.sendKeyboardLine(QStringLiteral("psst"), true, QStringLiteral("Q1AB"));
    QVERIFY(rig.paneHas(QStringLiteral("<N0CALL:Q1AB> psst"), IrcPaneRole::Transmitted));
    // Turned into a PRIVMSG to Q1AB with the word between two \x01 characters, as checked below.
    rig.connection.sendKeyboardLine(QStringLiteral("/ctcp Q1AB VERSION"), false, QString());
    rig.connection.transmit(QStringLiteral("PRIVMSG #CQDX :from a macro"));
    QVERIFY(rig.paneHas(QStringLiteral("PRIVMSG #CQDX :from a macro"), IrcPaneRole::Transmitted));
    // Any other command goes to the server as typed, without its slash.
    rig.connection.sendKeyboardLine(QStringLiteral("/JOIN #test"), false, QString());
    QVERIFY(rig.paneHas(QStringLiteral("JOIN #test"), IrcPaneRole::Transmitted));

    // Waits for the last line meant for the station; the earlier ones went over the same
    // connection and must be there by then, so they are checked without a wait.
    QTRY_VERIFY_WITH_TIMEOUT(station.hasLineContaining("PRIVMSG #CQDX :from a macro"), kWait);
    QVERIFY(station.hasLineContaining(":N0CALL!~N0CALL@127.0.0.1 PRIVMSG #CQDX :hello channel"));
    QVERIFY(station.hasLineContaining("PRIVMSG Q1AB :psst"));
    QVERIFY(station.hasLineContaining("PRIVMSG Q1AB :\x01VERSION\x01"));
    // The pane line names no channel, so entering #test gives the same text a second time.
    QTRY_VERIFY_WITH_TIMEOUT(rig.paneCount(kOwnJoin) == 2, kWait);
}

// The link has to come up by itself twice: at the start, and after the server has gone away and
// returned.
void TestIrcConnection::reconnectsAfterAServerRestart()
{
    NgircdServer server;
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    IrcRig rig(server.port());
    rig.parameters.irc.autoConnect = true;
    // Ticks every 50 ms, so that the test does not have to wait for the normal interval.
    rig.connection.setLinkInterval(50);
    // The first tick connects, with nobody pressing Connect.
    QTRY_VERIFY_WITH_TIMEOUT(rig.paneHas(kOwnJoin, IrcPaneRole::Status), kWait);

    server.stop();
    QTRY_VERIFY_WITH_TIMEOUT(
        rig.paneHas(QStringLiteral("Connection closed by 127.0.0.1:%1 @ 20-Dec-2026 1235").arg(server.port()),
                    IrcPaneRole::Status),
        kWait);
    // The rig keeps the port it was given at the start, so the server has to come back on the same
    // one.
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    QTRY_VERIFY_WITH_TIMEOUT(rig.paneCount(kOwnJoin) == 2, kWait);
    QCOMPARE(rig.connection.socketStateName(), QStringLiteral("connected"));
    // Losing the server and connecting again must go on without a message to the user.
    QVERIFY(rig.messages.texts.isEmpty());
}

void TestIrcConnection::endpointOfTheHostSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    // Without a port in the setting, 6667 applies.
    QTest::newRow("host") << "irc.example.net" << true << "irc.example.net" << 6667;
    QTest::newRow("host and port") << "irc.example.net:7000" << true << "irc.example.net" << 7000;
    QTest::newRow("address and port") << "127.0.0.1:6668" << true << "127.0.0.1" << 6668;
    // The brackets separate the address from the port and are not part of the host.
    QTest::newRow("v6 address") << "[::1]:6669" << true << "::1" << 6669;
    // With several colons and no brackets the whole text is the address. Splitting at the last
    // colon would take the 1 for a port.
    QTest::newRow("bare v6 address") << "::1" << true << "::1" << 6667;
    QTest::newRow("no port number") << "irc.example.net:abc" << false << "" << 0;
    // Above 65535, the highest port. It is refused and not cut to 16 bits, which would give 4464.
    QTest::newRow("port too high") << "irc.example.net:70000" << false << "" << 0;
    // A colon promises a port, so an empty one is an error and does not fall back to 6667.
    QTest::newRow("empty port") << "irc.example.net:" << false << "" << 0;
}

void TestIrcConnection::endpointOfTheHostSetting()
{
    QFETCH(QString, setting);
    QFETCH(bool, valid);
    const std::optional<IrcEndpoint> endpoint = ircEndpointOf(setting);
    QCOMPARE(endpoint.has_value(), valid);
    // An invalid setting has no endpoint to look into; its host and port columns are only fillers.
    if (valid) {
        QTEST(endpoint->host, "host");
        // QTEST compares with a column of the same type, and the port column is an int.
        QTEST(int(endpoint->port), "port");
    }
}

// A plain socket takes the place of the server, so the test sees the exact bytes sent and can send
// what a real server would not.
void TestIrcConnection::rawPeerRegistrationKeepAliveAndFlood()
{
    QTcpServer peer;
    // Port 0 lets the system pick a free one, which the rig then gets from serverPort().
    QVERIFY(peer.listen(QHostAddress::LocalHost, 0));
    IrcRig rig(peer.serverPort());
    rig.connection.setLinkInterval(20);
    // A small limit, so that the 102400 bytes sent below exceed it a hundred times over.
    rig.connection.setLineCapacity(1024);
    rig.connection.connectClicked();
    QTRY_VERIFY_WITH_TIMEOUT(peer.hasPendingConnections(), kWait);
    // The socket belongs to the QTcpServer, which deletes it; the test must not.
    QTcpSocket* server = peer.nextPendingConnection();
    QByteArray received;
    const auto collect = [&] { received += server->readAll(); };
    QObject::connect(server, &QTcpSocket::readyRead, server, collect);
    collect(); // what arrived before the connection was taken
    // The order matters: IRC expects the password before NICK and USER.
    const QByteArray registration("PASS lanmor\r\nNICK N0CALL\r\nUSER N0CALL host server :Op Name\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(received.size() >= registration.size(), kWait);
    QCOMPARE(received.left(registration.size()), registration);

    // A flood without a line end: dropped whole, memory bounded, reported once; the next
    // line is handled as usual.
    for (int i = 0; i < 100; ++i)
        server->write(QByteArray(1024, 'P'));
    // The first line end closes the flood. Then PING has to be answered with its own text, and
    // 376, the end of the message of the day, has to set off the JOIN.
    server->write("\r\nPING :after\r\n:srv 376 N0CALL :End of MOTD\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(received.contains("PONG after\r\nJOIN :#CQDX\r\n"), kWait);
    QVERIFY(rig.connection.pendingLineSize() <= 1024);
    // Only one entry for the whole flood, however many times it went over the limit.
    QCOMPARE(rig.logText().count("without a line end"), 1);
    QVERIFY(!rig.logText().contains("lanmor"));

    // Every 31st tick of a connected link sends a bare line end.
    received.clear();
    QTRY_VERIFY_WITH_TIMEOUT(received.contains("\r\n"), kWait);
    // The first two bytes are the line end itself, so nothing was sent in front of it. At 20 ms a
    // tick this takes about 620 ms.
    QCOMPARE(received.left(2), QByteArray("\r\n"));

    // A line the rules cannot take apart is logged with its stage; the link stays up.
    // The rest of the bytes that came with it go too, so the next line comes on its own.
    server->write(":a!b@c PRIVMSG #CQDX\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(rig.logText().contains("  6 :a!b@c PRIVMSG #CQDX"), kWait);
    server->write(":a!b@c PRIVMSG #CQDX :fine\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(rig.paneHas(QStringLiteral("<a> fine"), IrcPaneRole::Received), kWait);
    QCOMPARE(rig.logText().count("IRCUI.Winsock.DataArrval"), 2); // the flood, then this line

    // The peer closes: seen at once, Connect shows again.
    server->disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(rig.connection.isConnectShowing(), kWait);
    // Only the start is compared; the rest holds the port, which differs from run to run, and the
    // time.
    QVERIFY(rig.pane.last().text.startsWith(QLatin1String("Connection closed by 127.0.0.1:")));
}

// Both settings are refused before any connection is tried, so no server has to run on the port
// given here.
void TestIrcConnection::withoutHostNothingConnects()
{
    IrcRig rig(6667);
    // Changed after the rig was built: the click reads the setting as it is then, so a new host
    // needs no new connection object.
    rig.parameters.irc.hostName.clear();
    rig.connection.connectClicked();
    QCOMPARE(rig.messages.texts,
             QStringList{QStringLiteral("IRC can't connect: No IRC host name specified")});
    QCOMPARE(rig.connection.socketStateName(), QStringLiteral("closed"));
    // 99999 is above the highest port, 65535, and gets a message of its own, added after the first
    // one.
    rig.parameters.irc.hostName = QStringLiteral("127.0.0.1:99999");
    rig.connection.connectClicked();
    QCOMPARE(rig.messages.texts.last(), QStringLiteral("Illegal Port"));
}

// The sockets and the QTRY waits need an event loop but no windows, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(TestIrcConnection)
#include "tst_ircconnection.moc"
