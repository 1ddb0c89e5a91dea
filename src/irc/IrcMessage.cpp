/*
 * Cuts a server line at its first blanks into prefix, command and parameters, and sorts the
 * command into the kinds that interpretIrcLine switches on. Parsing reports no errors: a missing
 * piece stays empty. The accessors cut the stored texts anew on each call, so nothing derived has
 * to be kept in step.
 */
#include "irc/IrcMessage.h"

#include <array>

namespace tallyburn {

QString IrcMessage::nick() const
{
    // A server prefix gives an empty nick here, where sender() falls back to the whole prefix.
    const qsizetype bang = prefix.indexOf(u'!');
    return bang < 0 ? QString() : prefix.left(bang);
}

QString IrcMessage::sender() const
{
    const qsizetype bang = prefix.indexOf(u'!');
    return bang < 0 ? prefix : prefix.left(bang);
}

QString IrcMessage::target() const
{
    const qsizetype blank = parameters.indexOf(u' ');
    return blank < 0 ? parameters : parameters.left(blank);
}

QString IrcMessage::trailing() const
{
    const qsizetype blank = parameters.indexOf(u' ');
    // Skips the blank and the colon after it: in "#dx :hello" the blank is at 3, so the text
    // starts at 5. A blank at the very end gives an empty text, although hasTrailing() is true.
    return blank < 0 ? QString() : parameters.mid(blank + 2);
}

IrcMessage parseIrcMessage(QStringView line)
{
    IrcMessage message;
    QStringView rest = line;
    if (rest.startsWith(u':')) {
        const qsizetype blank = rest.indexOf(u' ');
        // A line that is all prefix leaves the command empty, which classifies as Other.
        if (blank < 0) {
            message.prefix = rest.mid(1).toString();
            return message;
        }
        // The colon sits at 0, so blank is at least 1 and the length cannot go negative. A blank
        // at the end leaves an empty rest, which sliced() permits.
        message.prefix = rest.sliced(1, blank - 1).toString();
        rest = rest.sliced(blank + 1);
    }
    const qsizetype blank = rest.indexOf(u' ');
    if (blank < 0) {
        message.command = rest.toString();
        return message;
    }
    message.command = rest.left(blank).toString();
    message.parameters = rest.sliced(blank + 1).toString();
    return message;
}

namespace {

// Digits with any number of signs before them, within the 16-bit range: what the command
// table counts as a numeric reply.
bool isNumericCommand(QStringView command)
{
    qsizetype i = 0;
    bool negative = false;
    // Each minus flips the sign, so "--5" counts as 5.
    while (i < command.size() && (command[i] == u'+' || command[i] == u'-')) {
        if (command[i] == u'-')
            negative = !negative;
        ++i;
    }
    if (i == command.size())
        return false;
    qint64 value = 0;
    for (; i < command.size(); ++i) {
        const QChar ch = command[i];
        if (ch < u'0' || ch > u'9')
            return false;
        value = value * 10 + (ch.unicode() - u'0');
        // Stopping here keeps a long run of digits from overflowing. 32768 itself must pass,
        // because "-32768" is in range while "32768" is refused below.
        if (value > 32768)
            return false;
    }
    return negative ? value <= 32768 : value <= 32767;
}

} // namespace

IrcCommand classifyIrcCommand(QStringView command)
{
    static const std::array<std::pair<QLatin1String, IrcCommand>, 8> table{{
        {QLatin1String("PING"), IrcCommand::Ping},
        {QLatin1String("NICK"), IrcCommand::Nick},
        {QLatin1String("NOTICE"), IrcCommand::Notice},
        {QLatin1String("QUIT"), IrcCommand::Quit},
        {QLatin1String("JOIN"), IrcCommand::Join},
        {QLatin1String("PART"), IrcCommand::Part},
        {QLatin1String("MODE"), IrcCommand::Mode},
        {QLatin1String("TOPIC"), IrcCommand::Topic},
    }};
    // The first match wins. No entry begins another now; if one ever does, the longer must come
    // first.
    for (const auto& [text, kind] : table) {
        if (command.startsWith(text, Qt::CaseInsensitive))
            return kind;
    }
    if (isNumericCommand(command))
        return IrcCommand::Numeric;
    if (command.startsWith(QLatin1String("PRIVMSG"), Qt::CaseInsensitive))
        return IrcCommand::Privmsg;
    return IrcCommand::Other;
}

std::optional<CtcpRequest> ctcpRequestOf(QStringView text)
{
    if (!text.startsWith(u'\x01'))
        return std::nullopt;
    QStringView body = text.mid(1);
    // Tested after the opening mark is removed, so a lone "\x01" is not taken as both ends. An
    // empty body is no request and stays ordinary text.
    if (body.endsWith(u'\x01'))
        body.chop(1);
    if (body.isEmpty())
        return std::nullopt;
    const qsizetype blank = body.indexOf(u' ');
    if (blank < 0)
        return CtcpRequest{body.toString(), QString()};
    return CtcpRequest{body.left(blank).toString(), body.sliced(blank + 1).toString()};
}

} // namespace tallyburn
