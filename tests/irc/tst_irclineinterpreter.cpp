/*
 * Feeds raw IRC lines to interpretIrcLine() and checks what the returned outcome holds: pane text
 * with its role and colour flag, a spot, a propagation report, a reply or a failure. The table
 * slots run once per row supplied by the *_data() slot of the same name. Each run builds its own
 * ParserFixture, and ircContext() extends that fixture's parsing context with the home channel and
 * the bot identities. A line's expected route therefore depends on its command, its sender and its
 * target together.
 */
#include "../cluster/ParserFixture.h"
#include "irc/IrcLineInterpreter.h"

#include <QTest>

using namespace tallyburn;
using tallyburn::test::ParserFixture;

// QTest keeps table columns as QVariants, so these types must be registered before addColumn() and
// QFETCH can use them. The macro has to stand at global scope, hence the qualified names.
Q_DECLARE_METATYPE(tallyburn::IrcPaneRole)
Q_DECLARE_METATYPE(tallyburn::SpotRequest)

namespace {

// The channel is given without "#" and in lower case, while the rows write both "#CQDX" and
// "#cqdx". Both must count as the home channel, so the rows also cover that matching.
IrcLineContext ircContext(const ParserFixture& f, const QString& channel = QStringLiteral("cqdx"))
{
    IrcLineContext context;
    context.parse = f.context;
    // Replaces whatever network name the fixture carries. The same string comes back as the
    // network of each expected spot.
    context.parse.network = channel;
    // A sender counts as a bot either by one of these nicks or by the callsign prefix below. The
    // prefix is what lets "Q7DX-3" through, since that nick is not in the list.
    context.bots.nicks = QStringList{QStringLiteral("DXS"), QStringLiteral("DXL"), QStringLiteral("DDX")};
    context.bots.callsignPrefix = QStringLiteral("Q7DX");
    return context;
}

} // namespace

class TestIrcLineInterpreter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paneLines_data();
    void paneLines();
    void ping_data();
    void ping();
    void botSpot_data();
    void botSpot();
    void spotDateAroundMidnight_data();
    void spotDateAroundMidnight();
    void wwv_data();
    void wwv();
    void privmsgWithoutText();
};

void TestIrcLineInterpreter::paneLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<IrcPaneRole>("role");
    QTest::addColumn<bool>("colorCodes");

    const auto status = IrcPaneRole::Status;
    QTest::newRow("channel chat") << ":a!b@c PRIVMSG #CQDX :hello"
                                  << "<a> hello" << IrcPaneRole::Received << true;
    // A target other than the home channel takes the Private role, whether it is another channel
    // or the operator's own nick, and the target is then shown after the sender.
    QTest::newRow("other channel") << ":a!b@c PRIVMSG #other :hello"
                                   << "<a:#other> hello" << IrcPaneRole::Private << true;
    QTest::newRow("private to me") << ":a!b@c PRIVMSG N0CALL :psst"
                                   << "<a:N0CALL> psst" << IrcPaneRole::Private << true;
    // The literals are split because a hex escape takes as many hex digits as follow. Unsplit,
    // "\x034" would be read as one character with the value 0x34 instead of the code 3 followed by
    // the digit 4.
    QTest::newRow("colour codes kept") << ":a!b@c PRIVMSG #cqdx :\x03"
                                          "4red\x03 text"
                                       << "<a> \x03"
                                          "4red\x03 text"
                                       << IrcPaneRole::Received << true;
    QTest::newRow("ctcp action") << ":a!b@c PRIVMSG #cqdx :\x01"
                                    "ACTION waves\x01"
                                 << "* a waves" << IrcPaneRole::Received << true;
    QTest::newRow("ctcp version") << ":a!b@c PRIVMSG N0CALL :\x01VERSION\x01"
                                  << "<a:N0CALL> CTCP VERSION" << IrcPaneRole::Private << true;
    // The text has the shape of a spot, but Q1AB is neither a listed nick nor a match for the bot
    // prefix, so it stays ordinary chat.
    QTest::newRow("spot from a chatting nick")
        << ":Q1AB!x@y PRIVMSG #CQDX :DX Q1AB 14025.0 Q9XY up 2 599 1234"
        << "<Q1AB> DX Q1AB 14025.0 Q9XY up 2 599 1234" << IrcPaneRole::Received << true;
    // The sender is a bot, yet "14025" has no decimal part. The line is shown as chat rather than
    // dropped or turned into a spot.
    QTest::newRow("bot line with an integer frequency")
        << ":DXS!x@y PRIVMSG #CQDX :DX Q1AB 14025 Q9XY up 2 599 1234"
        << "<DXS> DX Q1AB 14025 Q9XY up 2 599 1234" << IrcPaneRole::Received << true;
    // A bot is heard as a bot in the home channel only; elsewhere its spots are plain text.
    QTest::newRow("bot line in another channel")
        << ":DXS!x@y PRIVMSG #spots :DX Q1AB 14025.0 Q9XY up 2 599 1234"
        << "<DXS:#spots> DX Q1AB 14025.0 Q9XY up 2 599 1234" << IrcPaneRole::Private << true;
    QTest::newRow("bot chatter") << ":DXL!x@y PRIVMSG #cqdx :DX relay restarted"
                                 << "<DXL> DX relay restarted" << IrcPaneRole::Received << true;
    QTest::newRow("numeric") << ":irc.example.net 001 N0CALL :Welcome to the Internet Relay Network"
                             << "Welcome to the Internet Relay Network" << status << false;
    QTest::newRow("notice") << ":irc.example.net NOTICE * :*** Looking up your hostname"
                            << "*** Looking up your hostname" << status << false;
    QTest::newRow("nick") << ":old!u@h NICK :new"
                          << "old is now new" << status << false;
    QTest::newRow("quit") << ":a!b@c QUIT :Client closed connection"
                          << "a has quit" << status << false;
    QTest::newRow("join of another") << ":Q1AB!~q@h JOIN :#CQDX"
                                     << "Q1AB has joined" << status << false;
    // The operator's own join is recognised although the nick is in lower case. It gains the date
    // and time, taken from the fixture's clock, which a join by another station does not.
    QTest::newRow("own join") << ":n0call!~n@h JOIN :#CQDX"
                              << "n0call has joined @ 20-Dec-2026 1235Z" << status << false;
    QTest::newRow("part") << ":a!b@c PART #CQDX :bye"
                          << "a has parted" << status << false;
    QTest::newRow("part without user@host") << ":a PART #CQDX"
                                            << "a has parted" << status << false;
    // Empty expected text means nothing is shown. paneLines() then skips the role and colour
    // columns, so their values in this row and the next have no effect.
    QTest::newRow("mode") << ":N0CALL MODE N0CALL :+i"
                          << "" << status << false;
    QTest::newRow("topic") << ":a!b@c TOPIC #CQDX :spots"
                           << "" << status << false;
    QTest::newRow("unknown") << ":a!b@c INVITE N0CALL :#x"
                             << "a!b@c INVITE N0CALL :#x" << status << false;
}

void TestIrcLineInterpreter::paneLines()
{
    QFETCH(QString, line);
    const ParserFixture f;
    const IrcLineOutcome out = interpretIrcLine(line, ircContext(f));
    QVERIFY2(!out.failed(), qPrintable(out.failure));
    QTEST(out.paneText, "text");
    // With no text to show, role and colour flag carry no meaning and are left unchecked.
    if (!out.paneText.isEmpty()) {
        QTEST(out.role, "role");
        QTEST(out.colorCodes, "colorCodes");
    }
    // Lines meant for the pane must have no side results, which is what keeps the near-miss spot
    // rows from passing while also producing a spot.
    QVERIFY(!out.spot);
    QVERIFY(!out.propagation);
    QVERIFY(!out.reply);
}

void TestIrcLineInterpreter::ping_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QByteArray>("reply");

    // The leading colon of the token is protocol syntax and must not reach the answer: "PING :abc"
    // gives "PONG abc".
    QTest::newRow("token") << "PING :abc" << true << QByteArray("PONG abc");
    QTest::newRow("server name") << "PING :irc.example.net" << true << QByteArray("PONG irc.example.net");
    QTest::newRow("with prefix") << ":irc.example.net PING :12345" << true << QByteArray("PONG 12345");
    // Without a token there is nothing to send back, so no reply is made and the line is still not
    // a failure.
    QTest::newRow("bare") << "PING" << false << QByteArray();
}

void TestIrcLineInterpreter::ping()
{
    QFETCH(QString, line);
    QFETCH(bool, answered);
    const ParserFixture f;
    const IrcLineOutcome out = interpretIrcLine(line, ircContext(f));
    QVERIFY(!out.failed());
    QVERIFY(out.paneText.isEmpty());
    // QCOMPARE leaves the slot on a mismatch, so the optional is known to hold a value when it is
    // dereferenced below.
    QCOMPARE(out.reply.has_value(), answered);
    if (answered)
        QTEST(*out.reply, "reply");
}

void TestIrcLineInterpreter::botSpot_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<SpotRequest>("spot");

    // The date is built with the same formatter the spots use, so the rows don't depend on how a
    // date is written.
    const QString today =
        LocaleInfo(QLocale(QLocale::English, QLocale::UnitedStates)).formatSpotDate(QDate(2026, 12, 20));
    // The values stand in the order in which botSpot() compares them. "14025.0" gains a thousands
    // separator, and the closing "1234" becomes the time "1234Z" and is cut from the notes,
    // leaving "up 2 599".
    QTest::newRow("relay spot") << ":DXS!x@y PRIVMSG #cqdx :DX Q1AB 14025.0 Q9XY up 2 599 1234"
                                << SpotRequest{"Q9XY", "14,025.0", "1234Z", today, "Q1AB",
                                               "cqdx", "20M",      "CW",    "?",   "up 2 599"};
    QTest::newRow("known spotter, lower case")
        << ":ddx!~bot@relay.example PRIVMSG #CQDX :DX dl8aw 14205.5 q9xy 59 in EU 1801"
        << SpotRequest{"Q9XY", "14,205.5", "1801Z", today, "DL8AW", "cqdx", "20M", "SSB", "EU", "59 in EU"};
    // The comment outranks the band plan: 14025.0 gives CW in the first row, but "psk31" makes it
    // PSK here.
    QTest::newRow("psk31 in the comment")
        << ":DXL!x@y PRIVMSG #CQDX :DX W3LPL 14025.0 Q9XY psk31 1234"
        << SpotRequest{"Q9XY", "14,025.0", "1234Z", today, "W3LPL", "cqdx", "20M", "PSK", "NA-E", "psk31"};
    // Notes of a spot without a comment are a single space, not an empty string.
    QTest::newRow("no comment") << ":DXS!x@y PRIVMSG #CQDX :DX Q1AB 7010.0 Q9XY 0815"
                                << SpotRequest{"Q9XY", "7,010.0", "0815Z", today, "Q1AB",
                                               "cqdx", "40M",     "CW",    "?",   " "};
    // A frequency that no band entry covers still yields a spot, with "?" as band and an empty
    // mode.
    QTest::newRow("outside the band plan")
        << ":DXS!x@y PRIVMSG #CQDX :DX Q1AB 3520.0 Q9XY cq 1234"
        << SpotRequest{"Q9XY", "3,520.0", "1234Z", today, "Q1AB", "cqdx", "?", "", "?", "cq"};
    QTest::newRow("the operator spotted")
        << ":DXS!x@y PRIVMSG #CQDX :DX W3LPL 14025.0 n0call tnx 1234"
        << SpotRequest{"N0CALL", "14,025.0", "1234Z", today, "W3LPL", "cqdx", "20M", "CW", "OC", "tnx"};
    QTest::newRow("bot under a numbered nick")
        << ":Q7DX-3!x@y PRIVMSG #CQDX :DX K1TTT 50125.0 Q9XY tnx qso 1200"
        << SpotRequest{"Q9XY", "50,125.0", "1200Z", today, "K1TTT", "cqdx", "6M", "SSB", "NA-E", "tnx qso"};
}

void TestIrcLineInterpreter::botSpot()
{
    QFETCH(QString, line);
    QFETCH(SpotRequest, spot);
    const ParserFixture f;
    const IrcLineOutcome out = interpretIrcLine(line, ircContext(f));
    QVERIFY2(!out.failed(), qPrintable(out.failure));
    QVERIFY(out.paneText.isEmpty());
    QVERIFY(out.spot);
    QCOMPARE(out.spot->callsign, spot.callsign);
    QCOMPARE(out.spot->frequency, spot.frequency);
    QCOMPARE(out.spot->time, spot.time);
    QCOMPARE(out.spot->date, spot.date);
    QCOMPARE(out.spot->spotter, spot.spotter);
    QCOMPARE(out.spot->network, spot.network);
    QCOMPARE(out.spot->band, spot.band);
    QCOMPARE(out.spot->mode, spot.mode);
    QCOMPARE(out.spot->origin, spot.origin);
    QCOMPARE(out.spot->notes, spot.notes);
}

void TestIrcLineInterpreter::spotDateAroundMidnight_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QDate>("date");

    // At 00:05 a spot stamped 2359 would lie almost a day ahead, so it belongs to the day before.
    // The next row is the mirror case, and the last shows that a later time at noon stays on the
    // same day.
    QTest::newRow("yesterday") << QTime(0, 5) << "2359" << QDate(2026, 12, 19);
    QTest::newRow("tomorrow") << QTime(23, 58) << "0001" << QDate(2026, 12, 21);
    QTest::newRow("today") << QTime(12, 0) << "2359" << QDate(2026, 12, 20);
}

void TestIrcLineInterpreter::spotDateAroundMidnight()
{
    QFETCH(QTime, now);
    QFETCH(QString, time);
    QFETCH(QDate, date);
    const ParserFixture f(QLocale(QLocale::English, QLocale::UnitedStates),
                          QDateTime(QDate(2026, 12, 20), now, Qt::UTC));
    const IrcLineOutcome out = interpretIrcLine(
        QStringLiteral(":DXS!x@y PRIVMSG #CQDX :DX Q1AB 14025.0 Q9XY up 2 ") + time, ircContext(f));
    QVERIFY(out.spot);
    QCOMPARE(out.spot->date, f.locale.formatSpotDate(date));
}

void TestIrcLineInterpreter::wwv_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<QString>("sfi");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("k");

    QTest::newRow("bulletin")
        << ":DXS!x@y PRIVMSG #CQDX :DX WWV de W1AW <18>: SFI=152, A=8, K=2, No Storms -> No Storms" << true
        << "152"
        << "8"
        << "2";
    // A flux that is not a number discards the whole bulletin. It is neither reported, shown in
    // the pane, nor treated as a failure.
    QTest::newRow("word in place of the flux")
        << ":DXS!x@y PRIVMSG #CQDX :DX WWV de W1AW <18>: SFI=high, A=8, K=2, No Storms" << false << ""
        << ""
        << "";
}

void TestIrcLineInterpreter::wwv()
{
    QFETCH(QString, line);
    QFETCH(bool, reported);
    const ParserFixture f;
    const IrcLineOutcome out = interpretIrcLine(line, ircContext(f));
    QVERIFY(!out.failed());
    QVERIFY(out.paneText.isEmpty());
    QVERIFY(!out.spot);
    QCOMPARE(out.propagation.has_value(), reported);
    if (reported) {
        QTEST(out.propagation->sfi, "sfi");
        QTEST(out.propagation->a, "a");
        QTEST(out.propagation->k, "k");
        // The time has no column, so only its presence is required.
        QVERIFY(!out.propagation->time.isEmpty());
    }
}

// A PRIVMSG with a target but no text cannot be displayed. The outcome must name the stage that
// gave up and leave the pane text empty.
void TestIrcLineInterpreter::privmsgWithoutText()
{
    const ParserFixture f;
    const IrcLineOutcome out = interpretIrcLine(QStringLiteral(":a!b@c PRIVMSG #CQDX"), ircContext(f));
    QVERIFY(out.failed());
    QCOMPARE(out.stage, IrcLineStage::ChatDisplay);
    QVERIFY(out.paneText.isEmpty());
}

QTEST_GUILESS_MAIN(TestIrcLineInterpreter)
#include "tst_irclineinterpreter.moc"
