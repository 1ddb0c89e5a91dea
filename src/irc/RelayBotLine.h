#pragma once

#include "cluster/parsing/ClusterLineParser.h"
#include "cluster/parsing/Propagation.h"
#include "spots/SpotRequest.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tallyburn {

struct IrcMessage;

// The nicks of the bots that relay cluster spots into the spotting channel. A nick is a
// relay's when it equals one of `nicks`, or when its first four characters equal
// `callsignPrefix` (a bot station that runs under numbered nicks); both without regard to case.
// The connection takes both from the settings "IRCBotNicks" and "IRCBotCallsign".
struct RelayBots {
    QStringList nicks;
    QString callsignPrefix;

    bool isRelayNick(const QString& nick) const;
};

// A PRIVMSG is a bot line when a relay bot sent it to the spotting channel "#CQDX" (the
// relays speak only there, whatever channel the operator joined).
bool isRelayBotLine(const IrcMessage& message, const RelayBots& bots);

// What a bot line carries: a spot, a WWV report, or neither, in which case it is shown as
// chat like any other message.
struct RelayBotContent {
    std::optional<SpotRequest> spot;
    std::optional<PropagationReport> propagation;
    bool dropped = false; // a WWV bulletin whose indices are no numbers: shown nowhere
};

// Reads the text of a bot line (the PRIVMSG parameters after the target, leading colon
// included): its first word is the bot's own ("DX"), the rest is either
//   "SPOTTER FREQUENCY DXCALL comment HHMM"   e.g. "Q1AB 14025.0 Q9XY up 2 599 1234"
// or a WWV bulletin with SFI, A and K as its 6th, 8th and 10th tokens
//   "WWV de W1AW <18>: SFI=70, A=5, K=1, No Storms -> No Storms".
// context.network names the channel the spot is recorded under. Pure.
RelayBotContent extractRelayBotLine(const QString& text, const ParseContext& context);

} // namespace tallyburn
