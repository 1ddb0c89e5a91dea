/*
 * Turns one complete server line into an outcome that tells the caller what to show, send back or
 * pass on, and carries out none of it. The line is split by parseIrcMessage, and a switch on its
 * command picks a status text, a reply or, for a PRIVMSG, the relay bot path. That path falls back
 * to chat when the sender is no relay bot or its text yields no report, drop or spot. The stage is
 * set along the way, so a failure can name where it arose.
 */
#include "irc/IrcLineInterpreter.h"

#include "common/LocaleInfo.h"
#include "irc/IrcMessage.h"

namespace tallyburn {

namespace {

IrcLineOutcome status(const QString& text)
{
    IrcLineOutcome out;
    out.paneText = text;
    out.role = IrcPaneRole::Status;
    return out;
}

IrcLineOutcome chat(const IrcMessage& message, const IrcLineContext& context)
{
    IrcLineOutcome out;
    out.stage = IrcLineStage::ChatDisplay;
    // Without a blank in the parameters there is no text to show. The stage is already ChatDisplay
    // here, and the failure quotes at most 80 characters.
    if (!message.hasTrailing()) {
        out.failure =
            QStringLiteral("a PRIVMSG without a target and text: \"%1\"").arg(message.parameters.left(80));
        return out;
    }
    const QString nick = message.nick();
    const QString target = message.target();
    const QString text = message.trailing();
    // The setting holds no "#", so it is added before comparing: "dx" matches a target of "#DX".
    // Any other target, even another channel, counts as private.
    const bool toChannel = target.compare(QString(u'#' + context.parse.network), Qt::CaseInsensitive) == 0;
    out.role = toChannel ? IrcPaneRole::Received : IrcPaneRole::Private;
    out.colorCodes = true;
    // A private line also names its target: Ann writing to Bob shows as "<Ann:Bob> hello".
    const QString speaker = toChannel ? nick : nick + u':' + target;
    if (const std::optional<CtcpRequest> ctcp = ctcpRequestOf(text)) {
        // The control characters of a CTCP request are no text to show.
        if (ctcp->command.compare(QLatin1String("ACTION"), Qt::CaseInsensitive) == 0)
            out.paneText = QStringLiteral("* ") + speaker + u' ' + ctcp->argument;
        else
            out.paneText = u'<' + speaker + QStringLiteral("> CTCP ") + ctcp->command
                           + (ctcp->argument.isEmpty() ? QString() : QString(u' ' + ctcp->argument));
        return out;
    }
    out.paneText = u'<' + speaker + QStringLiteral("> ") + text;
    return out;
}

IrcLineOutcome privmsg(const IrcMessage& message, const IrcLineContext& context)
{
    if (!isRelayBotLine(message, context.bots))
        return chat(message, context);
    const RelayBotContent content = extractRelayBotLine(message.parameters.mid(6), context.parse);
    IrcLineOutcome out;
    out.stage = IrcLineStage::BotLineTokenized;
    // The order decides: a propagation report wins over a drop, and a drop over a spot.
    if (content.propagation) {
        out.stage = IrcLineStage::Wwv;
        out.propagation = content.propagation;
        return out;
    }
    // A dropped line returns without pane text, so it vanishes silently instead of showing as
    // chat.
    if (content.dropped)
        return out;
    if (content.spot) {
        out.stage = IrcLineStage::SpotFields;
        out.spot = content.spot;
        return out;
    }
    return chat(message, context);
}

} // namespace

IrcLineOutcome interpretIrcLine(const QString& line, const IrcLineContext& context)
{
    const IrcMessage message = parseIrcMessage(line);
    const QString who = message.sender();
    switch (classifyIrcCommand(message.command)) {
    case IrcCommand::Ping: {
        IrcLineOutcome out;
        out.stage = IrcLineStage::Dispatch;
        // A bare PING has nothing to echo; it is left unanswered.
        if (!message.parameters.isEmpty())
            out.reply = QByteArray("PONG ") + message.pingToken().toLatin1();
        return out;
    }
    case IrcCommand::Nick:
        // The cut removes the leading colon: "NICK :Bob" from Ann gives "Ann is now Bob".
        return status(who + QStringLiteral(" is now ") + message.parameters.mid(1));
    case IrcCommand::Notice:
    case IrcCommand::Numeric:
        return status(message.hasTrailing() ? message.trailing() : message.parameters.mid(1));
    case IrcCommand::Quit:
        return status(who + QStringLiteral(" has quit"));
    case IrcCommand::Join: {
        // The empty check keeps an unset callsign from matching a line that came without a prefix.
        if (who.compare(context.parse.myCallsign, Qt::CaseInsensitive) == 0 && !who.isEmpty()) {
            // Converted to UTC first, since the text ends in "Z". This branch dereferences
            // context.parse.locale, so it must be set.
            const QDateTime now = context.parse.now.toUTC();
            const QLocale& locale = context.parse.locale->locale();
            return status(who + QStringLiteral(" has joined @ ")
                          + locale.toString(now, QStringLiteral("dd-MMM-yyyy")) + u' '
                          + now.toString(QStringLiteral("hhmm")) + u'Z');
        }
        return status(who + QStringLiteral(" has joined"));
    }
    case IrcCommand::Part:
        return status(who + QStringLiteral(" has parted"));
    case IrcCommand::Mode:
    case IrcCommand::Topic:
        return IrcLineOutcome{};
    case IrcCommand::Privmsg:
        return privmsg(message, context);
    case IrcCommand::Other:
        break;
    }
    return status(message.prefix + u' ' + message.command + u' ' + message.parameters);
}

} // namespace tallyburn
