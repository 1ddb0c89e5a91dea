/*
 * Drives a LinkSupervisor through short event scripts and checks the text helpers around a cluster
 * connection, from socket state names and ports to captions and spot commands. In the supervisor
 * tests run() turns the characters of a script into calls on the link and returns what the ticks
 * asked for; the table test then also compares the state, count and limit left behind. The helper
 * tests compare exact results, largely from table rows. One of them changes the process-wide
 * default locale and has to put it back.
 */
#include "cluster/ClusterTexts.h"
#include "cluster/LinkSupervisor.h"
#include "cluster/SocketStateName.h"
#include "cluster/TelnetPort.h"
#include "config/SettingValues.h"

#include <QMetaEnum>
#include <QTest>
#include <QTimeZone>

using namespace tallyburn;

// Lets addColumn and QFETCH carry a LinkState. The macro specialises a Qt template, so it stands
// at global scope and names the type in full.
Q_DECLARE_METATYPE(tallyburn::LinkState)

namespace {

// Runs a script of supervisor events and writes down what each tick asked for:
//   c  a connection starts (MakeConnection: Idle, then armed)
//   l  the socket connected and logged in
//   x  text arrived
//   t  a tick; its action is recorded as "." none, "R" reconnect, "K" keep-alive
//   9  nine ticks at once (and so on for the other digits)
// A reconnect is carried out at once, as the connection does, with "c".
QString run(LinkSupervisor& link, const QString& script)
{
    // Collects the actions of this call only. The supervisor belongs to the caller and keeps its
    // state between calls, so a test can run a lead-in script first and then look at the actions
    // of the next part alone.
    QString actions;
    const auto tick = [&] {
        switch (link.tick()) {
        case LinkSupervisor::Action::None:
            actions += u'.';
            break;
        case LinkSupervisor::Action::Reconnect:
            actions += u'R';
            link.enterIdle();
            link.connectionStarted();
            break;
        case LinkSupervisor::Action::KeepAlive:
            actions += u'K';
            break;
        }
    };
    for (QChar event : script) {
        if (event == u'c') {
            link.enterIdle();
            link.connectionStarted();
        } else if (event == u'l') {
            link.loggedIn();
        } else if (event == u'x') {
            link.touch();
        } else if (event == u't') {
            tick();
        } else if (event.isDigit()) {
            // Digits are not read together as one number: "9992" is 9 + 9 + 9 + 2 = 29 ticks, and
            // a "t" after it makes the thirtieth.
            for (int i = 0; i < event.digitValue(); ++i)
                tick();
        }
    }
    return actions;
}

QString repeat(const QString& text, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

} // namespace

// Qt Test calls the private slots in order of declaration. A slot ending in _data fills the table
// first, then its partner of the same name runs once per row.
class TestLinkSupervision : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshSupervisorIsIdleWithTheShortLimit();
    void transitions_data();
    void transitions();
    void keepAliveEveryThirtyTicksWhateverTheTraffic();
    void textDoesNotRestartTheCount();

    void socketStates_data();
    void socketStates();
    void everyQtStateHasANumberOfItsOwn_data();
    void everyQtStateHasANumberOfItsOwn();
    void stateNumbersOutsideTheTableAreUnknown();

    void ports_data();
    void ports();

    void captions_data();
    void captions();
    void socketErrorLine_data();
    void socketErrorLine();
    void loginParameterNames();
    void outgoingSpotCommand_data();
    void outgoingSpotCommand();
};

void TestLinkSupervision::freshSupervisorIsIdleWithTheShortLimit()
{
    LinkSupervisor link;
    // No connection has been started here, so these are the constructor's own values. The limit of
    // 5 is also what the Idle, LoggedIn and Probing rows below expect; Alive has 30.
    QCOMPARE(link.state(), LinkState::Idle);
    QCOMPARE(link.ticks(), 0);
    QCOMPARE(link.tickLimit(), 5);
}

void TestLinkSupervision::transitions_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<LinkState>("state");
    QTest::addColumn<int>("ticks");
    // State, ticks and limit describe the link after the whole script, not at the moment of an
    // action. A reconnect or a keep-alive leaves the count at 0, so "cl5" ends with 0 ticks rather
    // than 5.
    QTest::addColumn<int>("limit");

    // From Idle every tick starts the connection again and nothing is counted.
    QTest::newRow("idle retries every tick") << "cttt"
                                             << "RRR" << LinkState::Idle << 0 << 5;
    QTest::newRow("logged in") << "cl"
                               << "" << LinkState::LoggedIn << 0 << 5;
    QTest::newRow("logged in, silent: reconnect at the fifth tick") << "cl5"
                                                                    << "....R" << LinkState::Idle << 0 << 5;
    QTest::newRow("logged in, four ticks") << "cl4"
                                           << "...." << LinkState::LoggedIn << 4 << 5;
    QTest::newRow("first text makes it alive") << "clx"
                                               << "" << LinkState::Alive << 0 << 30;
    // Text raises the limit from 5 to 30 but leaves the 2 ticks already counted, so the first
    // keep-alive is due 28 ticks later, not 30.
    QTest::newRow("text after two ticks keeps the count") << "cl2x"
                                                          << ".." << LinkState::Alive << 2 << 30;
    QTest::newRow("alive: keep-alive at the thirtieth tick")
        << "clx9992t" << repeat(".", 29) + "K" << LinkState::Probing << 0 << 5;
    // Text in Probing brings the long limit back. Without it the limit stays 5 and, as the next
    // row shows, ticks 31 to 34 are quiet and tick 35 asks for a reconnect.
    QTest::newRow("probe answered") << "clx9992tx" << repeat(".", 29) + "K" << LinkState::Alive << 0 << 30;
    QTest::newRow("probe unanswered: reconnect five ticks later")
        << "clx9992t5" << repeat(".", 29) + "K....R" << LinkState::Idle << 0 << 5;
    QTest::newRow("text while idle changes nothing") << "cx"
                                                     << "" << LinkState::Idle << 0 << 5;
    QTest::newRow("text while alive changes nothing") << "clx3x"
                                                      << "..." << LinkState::Alive << 3 << 30;
    QTest::newRow("reconnect, log in again") << "cl5l"
                                             << "....R" << LinkState::LoggedIn << 0 << 5;
    QTest::newRow("MakeConnection from alive") << "clx3c"
                                               << "..." << LinkState::Idle << 0 << 5;
}

void TestLinkSupervision::transitions()
{
    QFETCH(QString, script);
    QFETCH(QString, actions);
    QFETCH(LinkState, state);
    QFETCH(int, ticks);
    QFETCH(int, limit);

    LinkSupervisor link;
    QCOMPARE(run(link, script), actions);
    QCOMPARE(link.state(), state);
    QCOMPARE(link.ticks(), ticks);
    QCOMPARE(link.tickLimit(), limit);
}

void TestLinkSupervision::keepAliveEveryThirtyTicksWhateverTheTraffic()
{
    LinkSupervisor link;
    run(link, QStringLiteral("clx"));
    QString actions;
    // Three hours of a busy link: text after every tick.
    for (int minute = 1; minute <= 180; ++minute)
        actions += run(link, QStringLiteral("tx"));
    // 180 ticks at 30 per round give six keep-alives. The text after each one moves the link from
    // Probing back to Alive before the short limit of 5 can run out; the last script also ends
    // with text, hence Alive at the end.
    QCOMPARE(actions, repeat(repeat(".", 29) + "K", 6));
    QCOMPARE(link.state(), LinkState::Alive);
}

void TestLinkSupervision::textDoesNotRestartTheCount()
{
    // The node answers the probe only in the fourth minute: the next keep-alive still comes
    // thirty ticks after the previous one, not after the answer.
    LinkSupervisor link;
    run(link, QStringLiteral("clx9992t"));
    // Three quiet ticks stay under the probe's limit of 5, the text restores the limit of 30 with
    // the count still at 3, and 27 more ticks reach 30. If the text reset the count, those 27
    // ticks would end without a "K".
    QCOMPARE(run(link, QStringLiteral("3x999")), repeat(".", 29) + "K");
}

void TestLinkSupervision::socketStates_data()
{
    QTest::addColumn<QAbstractSocket::SocketState>("state");
    QTest::addColumn<bool>("errored");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");

    QTest::newRow("unconnected") << QAbstractSocket::UnconnectedState << false << 0 << "closed";
    // The error flag turns 0 into 9 for a closed socket, but a connected one keeps 7 with or
    // without it: a reported error must not hide that the link is still up.
    QTest::newRow("unconnected after an error") << QAbstractSocket::UnconnectedState << true << 9 << "error";
    QTest::newRow("bound") << QAbstractSocket::BoundState << false << 1 << "open";
    QTest::newRow("listening") << QAbstractSocket::ListeningState << false << 2 << "listening";
    QTest::newRow("host lookup") << QAbstractSocket::HostLookupState << false << 4 << "resolving host";
    QTest::newRow("connecting") << QAbstractSocket::ConnectingState << false << 6 << "connecting";
    QTest::newRow("connected") << QAbstractSocket::ConnectedState << false << 7 << "connected";
    QTest::newRow("connected, error reported") << QAbstractSocket::ConnectedState << true << 7 << "connected";
    QTest::newRow("closing") << QAbstractSocket::ClosingState << false << 8 << "peer is closing";
}

void TestLinkSupervision::socketStates()
{
    QFETCH(QAbstractSocket::SocketState, state);
    QFETCH(bool, errored);
    QFETCH(int, number);
    QFETCH(QString, name);

    QCOMPARE(socketStateNumber(state, errored), number);
    QCOMPARE(socketStateName(number), name);
    QCOMPARE(socketStateName(state, errored), name);
}

void TestLinkSupervision::everyQtStateHasANumberOfItsOwn_data()
{
    QTest::addColumn<QAbstractSocket::SocketState>("state");
    // Whatever states this Qt has, so that one added later cannot show as "unknown".
    const QMetaEnum states = QMetaEnum::fromType<QAbstractSocket::SocketState>();
    for (int i = 0; i < states.keyCount(); ++i)
        QTest::newRow(states.key(i)) << static_cast<QAbstractSocket::SocketState>(states.value(i));
}

void TestLinkSupervision::everyQtStateHasANumberOfItsOwn()
{
    QFETCH(QAbstractSocket::SocketState, state);
    const int number = socketStateNumber(state);
    QVERIFY2(number >= 0 && number <= 8, qPrintable(QString::number(number)));
    QVERIFY(socketStateName(state) != QLatin1String("unknown"));
    const QMetaEnum states = QMetaEnum::fromType<QAbstractSocket::SocketState>();
    // Compares against the other enumerators, so two states sharing one number fail with the name
    // of the clashing one. The state itself is left out, as it would match.
    for (int i = 0; i < states.keyCount(); ++i) {
        const auto other = static_cast<QAbstractSocket::SocketState>(states.value(i));
        if (other != state)
            QVERIFY2(socketStateNumber(other) != number, states.key(i));
    }
}

void TestLinkSupervision::stateNumbersOutsideTheTableAreUnknown()
{
    // 3 and 5 have names although no socket state in the table above maps to them. The named
    // numbers run from 0 to 9, so -1 and 10 are the nearest ones outside.
    QCOMPARE(socketStateName(3), QStringLiteral("connection pending"));
    QCOMPARE(socketStateName(5), QStringLiteral("host resolved"));
    QCOMPARE(socketStateName(-1), QStringLiteral("unknown"));
    QCOMPARE(socketStateName(10), QStringLiteral("unknown"));
}

void TestLinkSupervision::ports_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port"); // -1: no port

    QTest::newRow("telnet") << "23" << 23;
    QTest::newRow("high") << "41112" << 41112;
    QTest::newRow("highest") << "65535" << 65535;
    QTest::newRow("blanks around") << " 7300 " << 7300;
    QTest::newRow("leading zeros") << "000023" << 23;
    QTest::newRow("letters") << "telnet" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("blank") << "  " << -1;
    QTest::newRow("above 65535") << "65536" << -1;
    // Twenty digits do not fit in a 64-bit integer, so overflow has to end in no port instead of a
    // wrapped number. 65536 above is the same case at 16 bits, where it would wrap to 0.
    QTest::newRow("far above") << "99999999999999999999" << -1;
    QTest::newRow("zero") << "0" << -1;
    QTest::newRow("negative") << "-23" << -1;
    QTest::newRow("plus sign") << "+23" << -1;
    QTest::newRow("trailing letters") << "23a" << -1;
    QTest::newRow("decimal") << "23.0" << -1;
    QTest::newRow("inner blank") << "2 3" << -1;
    // QChar::isDigit accepts such digits too, so this row holds the parsing to the ASCII ones.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("\xd9\xa2\xd9\xa3") << -1;
}

void TestLinkSupervision::ports()
{
    QFETCH(QString, text);
    QFETCH(int, port);

    // The text as the settings layer reads it, then the range the connection accepts.
    const std::optional<quint16> parsed = telnetPort(settingvalues::parseDigits(text));
    if (port < 0) {
        QVERIFY(!parsed);
    } else {
        QVERIFY(parsed);
        QCOMPARE(int(*parsed), port);
    }
}

void TestLinkSupervision::captions_data()
{
    QTest::addColumn<QString>("slotCaption");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("stateName");
    QTest::addColumn<bool>("errorsLogged");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("caption");

    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    // The 42 seconds are there to be dropped: 13:07:42 has to show as 1307Z, cut and not rounded
    // up to 1308.
    const QDateTime afternoon(QDate(2024, 3, 5), QTime(13, 7, 42), Qt::UTC);
    QTest::newRow("caption") << "NC7J" << afternoon << "connected" << false << english
                             << "NC7J @ 05 Mar 24  1307Z [Tallyburn 1.2.3: connected] ";
    QTest::newRow("empty caption") << "" << afternoon << "closed" << false << english
                                   << "@ 05 Mar 24  1307Z [Tallyburn 1.2.3: closed] ";
    QTest::newRow("after an error-log line") << "VE7CC" << afternoon << "connecting" << true << english
                                             << "VE7CC @ 05 Mar 24  1307Z [Tallyburn 1.2.3: connecting] >>> "
                                                "Check error log in /home/op/tb/ErrorLog.txt";
    QTest::newRow("midnight") << "W1NR" << QDateTime(QDate(2023, 12, 31), QTime(0, 0, 59), Qt::UTC)
                              << "closed" << false << english
                              << "W1NR @ 31 Dec 23  0000Z [Tallyburn 1.2.3: closed] ";
    // The zone is two hours ahead of UTC, so 23:30 becomes 2130Z. The field is called utcNow, yet
    // a time in another zone has to be converted.
    QTest::newRow("local time is shown as UTC")
        << "AI9T" << QDateTime(QDate(2024, 3, 5), QTime(23, 30), QTimeZone(3600 * 2)) << "closed" << false
        << english << "AI9T @ 05 Mar 24  2130Z [Tallyburn 1.2.3: closed] ";
    // The month name follows the locale, while the order of day, month and year stays as in the
    // English rows.
    QTest::newRow("system language") << "DB0SUE" << afternoon << "closed" << false << QLocale(QLocale::German)
                                     << QString::fromUtf8(
                                            "DB0SUE @ 05 März 24  1307Z [Tallyburn 1.2.3: closed] ");
}

void TestLinkSupervision::captions()
{
    QFETCH(QString, slotCaption);
    QFETCH(QDateTime, now);
    QFETCH(QString, stateName);
    QFETCH(bool, errorsLogged);
    QFETCH(QLocale, locale);
    QFETCH(QString, caption);

    clustertext::CaptionInputs in;
    in.slotCaption = slotCaption;
    in.utcNow = now;
    in.version = QStringLiteral("1.2.3");
    in.stateName = stateName;
    in.errorsLogged = errorsLogged;
    in.programFolder = QStringLiteral("/home/op/tb");
    in.locale = locale;
    QCOMPARE(clustertext::caption(in), caption);
}

void TestLinkSupervision::socketErrorLine_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("line");

    QTest::newRow("refused") << "Connection refused"
                             << QDateTime(QDate(2024, 3, 5), QTime(13, 7, 42), Qt::UTC)
                             << "Network Error - Connection refused @ 05-Mar-2024 1307\r\n";
    // One hour ahead of UTC, 00:30 on 1 January is 23:30 on 31 December, so day, month and year
    // all have to come from the converted time.
    QTest::newRow("from local time") << "Host not found"
                                     << QDateTime(QDate(2024, 1, 1), QTime(0, 30), QTimeZone(3600))
                                     << "Network Error - Host not found @ 31-Dec-2023 2330\r\n";
}

void TestLinkSupervision::socketErrorLine()
{
    QFETCH(QString, description);
    QFETCH(QDateTime, now);
    QFETCH(QString, line);
    QCOMPARE(clustertext::socketErrorLine(description, now, QLocale(QLocale::English)), line);
}

void TestLinkSupervision::loginParameterNames()
{
    QCOMPARE(clustertext::usernameParameter(0), QStringLiteral("TelnetCluster0 Username"));
    QCOMPARE(clustertext::passwordParameter(2), QStringLiteral("TelnetCluster2 Password"));
    QCOMPARE(clustertext::commandParameter(3), QStringLiteral("TelnetCluster3 Cmd"));
}

void TestLinkSupervision::outgoingSpotCommand_data()
{
    QTest::addColumn<double>("kHz");
    QTest::addColumn<QString>("callsign");
    QTest::addColumn<QString>("command");

    QTest::newRow("whole kHz") << 14025.0 << "K1ABC"
                               << "DX 14025.0 K1ABC";
    QTest::newRow("rounded") << 3505.46 << "VP8/G3XYZ"
                             << "DX 3505.5 VP8/G3XYZ";
    QTest::newRow("no thousands separator") << 1296200.0 << "OH2XX"
                                            << "DX 1296200.0 OH2XX";
    // The callsign text is appended as it stands, so a mode can follow it in the same argument.
    QTest::newRow("with the mode") << 14080.0 << "JA1AAA RTTY"
                                   << "DX 14080.0 JA1AAA RTTY";
}

void TestLinkSupervision::outgoingSpotCommand()
{
    QFETCH(double, kHz);
    QFETCH(QString, callsign);
    QFETCH(QString, command);
    // Whatever the desktop's language, the node is sent a decimal point.
    const QLocale before;
    // German would write 14025,0, so the comparison fails if the command is formatted with the
    // default locale.
    QLocale::setDefault(QLocale(QLocale::German));
    const QString composed = clustertext::outgoingSpotCommand(kHz, callsign);
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // the German default in place.
    QLocale::setDefault(before);
    QCOMPARE(composed, command);
}

QTEST_GUILESS_MAIN(TestLinkSupervision)
#include "tst_linksupervision.moc"
