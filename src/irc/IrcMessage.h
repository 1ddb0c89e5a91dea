#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace tallyburn {

// What a received line's command is, as far as the IRC connection tells commands apart.
enum class IrcCommand { Ping, Nick, Notice, Quit, Join, Part, Mode, Topic, Numeric, Privmsg, Other };

// A CTCP request or reply carried in a PRIVMSG or NOTICE text: "\x01ACTION waves\x01".
struct CtcpRequest {
    QString command;  // "ACTION", "VERSION" ... as sent
    QString argument; // the rest after the first blank, empty when there is none
};

// One line received from an IRC server, without its line end, taken apart into the three
// texts the connection dispatches on. Servers may omit the prefix, and a prefix may be a
// server name or nick!user@host; the parameters are kept whole, trailing colon included,
// because the display rules cut them at fixed places.
struct IrcMessage {
    QString prefix;     // after the leading ":" up to the first blank; empty without ":"
    QString command;    // up to the first blank after the prefix
    QString parameters; // everything after that blank

    // The prefix before its first "!", or empty when it has none (a server prefix).
    QString nick() const;
    // The nick, or the whole prefix when it holds no "!": for status lines about a sender.
    QString sender() const;
    // The parameters before their first blank (the target of PRIVMSG and NOTICE, the
    // recipient of a numeric reply); all of them when there is no blank.
    QString target() const;
    // The parameters from the second character after their first blank: the text of a
    // PRIVMSG or NOTICE, the reply text of a numeric, its leading colon skipped. Empty when
    // there is no blank.
    QString trailing() const;
    bool hasTrailing() const { return parameters.contains(u' '); }
    // The text of a "PING :token" without its first character.
    QString pingToken() const { return parameters.mid(1); }
};

IrcMessage parseIrcMessage(QStringView line);

// Which entry of the command table a command falls under: its first characters, upper-cased,
// are compared with PING, NICK, NOTICE, QUIT, JOIN, PART, MODE and TOPIC in that order (so
// "PINGX" counts as PING); then a command that is a 16-bit number (a numeric reply such as
// "001" or "376") is Numeric; then PRIVMSG; everything else is Other.
IrcCommand classifyIrcCommand(QStringView command);

// A CTCP request held in a message text, or nothing when text is not one. The closing
// "\x01" is optional, as some clients leave it off.
std::optional<CtcpRequest> ctcpRequestOf(QStringView text);

} // namespace tallyburn
