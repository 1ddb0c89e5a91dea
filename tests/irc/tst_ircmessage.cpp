/*
 * Checks the lowest layer of IRC handling: splitting a line into prefix, command and parameters,
 * sorting a command word into an IrcCommand, and recognising a CTCP request inside message text.
 * The functions are tested separately, each with a table of rows and a slot that runs once per
 * row. nick(), target() and trailing() are read from the parsed message, so one row of the parse
 * table fixes both the split and those derived values.
 */
#include "irc/IrcMessage.h"

#include <QTest>

using namespace tallyburn;

Q_DECLARE_METATYPE(tallyburn::IrcCommand)

class TestIrcMessage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void classify_data();
    void classify();
    void ctcp_data();
    void ctcp();
};

void TestIrcMessage::parse_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("trailing");

    // The parameters keep everything after the command, colon included. The target is their first
    // word and the trailing text is what follows the " :". A server name has no "!", so the nick
    // is empty.
    QTest::newRow("welcome numeric")
        << ":irc.example.net 001 N0CALL :Welcome to the Internet Relay Network "
           "N0CALL!~n0call@localhost"
        << "irc.example.net"
        << "001"
        << "N0CALL :Welcome to the Internet Relay Network N0CALL!~n0call@localhost"
        << ""
        << "N0CALL"
        << "Welcome to the Internet Relay Network N0CALL!~n0call@localhost";
    QTest::newRow("end of motd") << ":irc.example.net 376 N0CALL :End of MOTD command"
                                 << "irc.example.net"
                                 << "376"
                                 << "N0CALL :End of MOTD command"
                                 << ""
                                 << "N0CALL"
                                 << "End of MOTD command";
    // The colon opens the parameters here, so the whole word, colon included, is the target and
    // the trailing text stays empty. Code that wants the token must strip the colon itself. The
    // join row below follows the same rule.
    QTest::newRow("ping without prefix") << "PING :irc.example.net"
                                         << ""
                                         << "PING"
                                         << ":irc.example.net"
                                         << ""
                                         << ":irc.example.net"
                                         << "";
    QTest::newRow("bare command") << "PING"
                                  << ""
                                  << "PING"
                                  << ""
                                  << ""
                                  << ""
                                  << "";
    QTest::newRow("privmsg user@host") << ":Q1AB!~q1ab@host.example PRIVMSG #CQDX :hello all"
                                       << "Q1AB!~q1ab@host.example"
                                       << "PRIVMSG"
                                       << "#CQDX :hello all"
                                       << "Q1AB"
                                       << "#CQDX"
                                       << "hello all";
    // nick() needs the "!" of a full nick!user@host prefix. A bare "Q1AB" is kept in the prefix
    // but gives no nick.
    QTest::newRow("nick only prefix") << ":Q1AB PRIVMSG #CQDX :hi"
                                      << "Q1AB"
                                      << "PRIVMSG"
                                      << "#CQDX :hi"
                                      << ""
                                      << "#CQDX"
                                      << "hi";
    // The first " :" starts the trailing text and later ones belong to it, so the " :" before "-)"
    // must survive.
    QTest::newRow("trailing with colons") << ":a!b@c PRIVMSG #cqdx :time: 12:34 :-)"
                                          << "a!b@c"
                                          << "PRIVMSG"
                                          << "#cqdx :time: 12:34 :-)"
                                          << "a"
                                          << "#cqdx"
                                          << "time: 12:34 :-)";
    QTest::newRow("join") << ":N0CALL!~n0call@127.0.0.1 JOIN :#CQDX"
                          << "N0CALL!~n0call@127.0.0.1"
                          << "JOIN"
                          << ":#CQDX"
                          << "N0CALL"
                          << ":#CQDX"
                          << "";
    // A line that ends after the prefix is accepted and leaves the command empty, which classifies
    // as Other.
    QTest::newRow("prefix alone") << ":irc.example.net"
                                  << "irc.example.net"
                                  << ""
                                  << ""
                                  << ""
                                  << ""
                                  << "";
    // Empty input must give an empty message in which the derived values can still be read.
    QTest::newRow("empty line") << ""
                                << ""
                                << ""
                                << ""
                                << ""
                                << ""
                                << "";
}

void TestIrcMessage::parse()
{
    QFETCH(QString, line);
    const IrcMessage m = parseIrcMessage(line);
    QTEST(m.prefix, "prefix");
    QTEST(m.command, "command");
    QTEST(m.parameters, "parameters");
    QTEST(m.nick(), "nick");
    QTEST(m.target(), "target");
    QTEST(m.trailing(), "trailing");
}

void TestIrcMessage::classify_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<IrcCommand>("kind");

    QTest::newRow("PING") << "PING" << IrcCommand::Ping;
    // The command is matched by how it begins, not as a whole word.
    QTest::newRow("PINGX counts as PING") << "PINGX" << IrcCommand::Ping;
    QTest::newRow("lower case") << "ping" << IrcCommand::Ping;
    QTest::newRow("NICK") << "NICK" << IrcCommand::Nick;
    QTest::newRow("NOTICE") << "NOTICE" << IrcCommand::Notice;
    QTest::newRow("QUIT") << "QUIT" << IrcCommand::Quit;
    QTest::newRow("JOIN") << "JOIN" << IrcCommand::Join;
    QTest::newRow("PART") << "PART" << IrcCommand::Part;
    QTest::newRow("MODE") << "MODE" << IrcCommand::Mode;
    QTest::newRow("TOPIC") << "TOPIC" << IrcCommand::Topic;
    QTest::newRow("001") << "001" << IrcCommand::Numeric;
    QTest::newRow("376") << "376" << IrcCommand::Numeric;
    QTest::newRow("signed") << "-12" << IrcCommand::Numeric;
    // A numeric is a command that reads as a signed 16-bit integer: -32768 is the lowest value
    // accepted and 32768 is already too large. Leading zeros, as in "001", are fine.
    QTest::newRow("lowest") << "-32768" << IrcCommand::Numeric;
    QTest::newRow("above 16 bits") << "32768" << IrcCommand::Other;
    // Far more digits than an integer can hold must fall back to Other instead of wrapping round
    // to a value in range.
    QTest::newRow("many digits") << "99999999999999999999" << IrcCommand::Other;
    QTest::newRow("sign only") << "+" << IrcCommand::Other;
    QTest::newRow("PRIVMSG") << "PRIVMSG" << IrcCommand::Privmsg;
    QTest::newRow("INVITE") << "INVITE" << IrcCommand::Other;
    QTest::newRow("empty") << "" << IrcCommand::Other;
}

void TestIrcMessage::classify()
{
    QFETCH(QString, command);
    QTEST(classifyIrcCommand(command), "kind");
}

void TestIrcMessage::ctcp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isCtcp");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("argument");

    // The literal is split after the escape because "A" and "C" are hex digits and would be taken
    // into it. "\x01VERSION" needs no split, since "V" is not one.
    QTest::newRow("action") << "\x01"
                               "ACTION waves to all\x01"
                            << true << "ACTION"
                            << "waves to all";
    QTest::newRow("version") << "\x01VERSION\x01" << true << "VERSION"
                             << "";
    // The closing mark is optional: the argument then runs to the end of the text.
    QTest::newRow("unclosed") << "\x01"
                                 "ACTION waves"
                              << true << "ACTION"
                              << "waves";
    QTest::newRow("plain text") << "hello" << false << ""
                                << "";
    // Two marks with nothing between them carry no command, so there is no request at all rather
    // than one with an empty command.
    QTest::newRow("empty request") << "\x01\x01" << false << ""
                                   << "";
}

void TestIrcMessage::ctcp()
{
    QFETCH(QString, text);
    QFETCH(bool, isCtcp);
    const std::optional<CtcpRequest> request = ctcpRequestOf(text);
    QCOMPARE(request.has_value(), isCtcp);
    // Rows without a request have nothing to dereference, and their command and argument columns
    // are only fillers.
    if (request) {
        QTEST(request->command, "command");
        QTEST(request->argument, "argument");
    }
}

// Plain string handling needs no window system, so the test runs on a core application only.
QTEST_GUILESS_MAIN(TestIrcMessage)
#include "tst_ircmessage.moc"
