#pragma once

#include "cluster/parsing/ClusterLineParser.h"
#include "cluster/parsing/Propagation.h"
#include "irc/RelayBotLine.h"
#include "spots/SpotRequest.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tallyburn {

// The colour a line of the IRC receive pane is written in.
enum class IrcPaneRole { Received, Transmitted, ErrorMessage, Status, Private };

// What the interpretation of a received line needs besides the line, taken when a chunk
// arrives so an edit in the configuration applies from the next line on. parse.network is
// the channel setting (without "#"), parse.myCallsign the operator's callsign.
struct IrcLineContext {
    ParseContext parse;
    RelayBots bots;
};

// The stages of handling a received line; a failure names the one it was reached in.
enum class IrcLineStage {
    ByteTaken = 0,
    LineComplete,
    Prefix,
    Command,
    Dispatch,
    PrivmsgNick,
    ChatDisplay,
    BotLineTokenized,
    Wwv,
    SpotFields,
};

// What one received line comes to: at most one line for the pane, a reply for the server,
// and a spot or a propagation report.
struct IrcLineOutcome {
    QString paneText; // without line end; nothing is written when it is empty
    IrcPaneRole role = IrcPaneRole::Status;
    bool colorCodes = false;         // chat text whose IRC colour codes the pane interprets
    std::optional<QByteArray> reply; // a line to send back, without CR LF (the PONG)
    std::optional<SpotRequest> spot;
    std::optional<PropagationReport> propagation;
    QString failure; // why the line could not be handled; nothing else is to be done then
    IrcLineStage stage = IrcLineStage::LineComplete;

    bool failed() const { return !failure.isEmpty(); }
};

// Decides what one complete line from the server is, by the command table: PING is
// answered, NICK, NOTICE, QUIT, JOIN, PART, numerics and unknown commands become Status
// lines, MODE and TOPIC show nothing, a PRIVMSG is a relay bot's spot or WWV bulletin or else
// chat. line is without CR LF. Pure.
IrcLineOutcome interpretIrcLine(const QString& line, const IrcLineContext& context);

} // namespace tallyburn
