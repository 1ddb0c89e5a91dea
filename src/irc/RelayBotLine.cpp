/*
 * Recognises chat messages in which a relay bot passes on a cluster spot, and turns their text
 * into a spot request or a propagation report. isRelayBotLine checks channel and sender;
 * extractRelayBotLine drops the bot's leading word, tokenizes the rest and decides by the kinds of
 * tokens at fixed positions. A text that fits neither form gives an empty result. Nothing is kept
 * between calls: time, locale and band table come from the context.
 */
#include "irc/RelayBotLine.h"

#include "cluster/parsing/BandModeTable.h"
#include "cluster/parsing/FrequencyText.h"
#include "cluster/parsing/LineTokenizer.h"
#include "common/LocaleInfo.h"
#include "irc/IrcMessage.h"
#include "spots/SpotTextParsing.h"

namespace tallyburn {

namespace {

bool isWordLike(TokenKind kind)
{
    // A callsign can look like a locator ("AA11"); it is still a word to the spot rules.
    return kind == TokenKind::Word || kind == TokenKind::GridSquare;
}

// Text between two 1-based columns, both inclusive, trimmed.
QString columns(const QString& line, int first, int last)
{
    // sliced() must get a range inside the line, so a start outside it gives an empty string here.
    // An end past the line is only cut: columns 8 to 20 of a ten-character line take min(13, 3) =
    // 3 characters.
    if (first < 1 || last < first || first > line.size())
        return {};
    return QStringView(line)
        .sliced(first - 1, std::min<qsizetype>(last - first + 1, line.size() - first + 1))
        .trimmed()
        .toString();
}

} // namespace

bool RelayBots::isRelayNick(const QString& nick) const
{
    // An empty entry in nicks would otherwise match an empty nick.
    if (nick.isEmpty())
        return false;
    for (const QString& n : nicks) {
        if (nick.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    }
    return callsignPrefix.size() > 0 && nick.size() >= 4
           && QStringView(nick).left(4).compare(callsignPrefix, Qt::CaseInsensitive) == 0;
}

bool isRelayBotLine(const IrcMessage& message, const RelayBots& bots)
{
    // The blank and the colon belong to the comparison, so "#CQDX2 :" does not pass as the
    // spotting channel.
    return QStringView(message.parameters).left(7).compare(QLatin1String("#CQDX :"), Qt::CaseInsensitive) == 0
           && message.parameters.size() >= 7 && bots.isRelayNick(message.nick());
}

RelayBotContent extractRelayBotLine(const QString& text, const ParseContext& context)
{
    RelayBotContent out;
    const qsizetype blank = text.indexOf(u' ');
    const QString rest = blank < 0 ? text : text.mid(blank + 1);
    const LineTokens t = tokenizeLine(rest);
    const int n = t.count();

    if (n >= 1 && t.text(1) == QLatin1String("WWV") && t.kind(1) == TokenKind::Word && n >= 10) {
        if (t.kind(6) == TokenKind::Integer && t.kind(8) == TokenKind::Integer
            && t.kind(10) == TokenKind::Integer)
            out.propagation = PropagationReport{t.text(6), t.text(8), t.text(10),
                                                generalDateTimeText(context.now.toUTC(), *context.locale),
                                                PropagationSource::Wwv};
        else
            out.dropped = true;
        return out;
    }

    if (n < 4 || !isWordLike(t.kind(1)) || t.kind(2) != TokenKind::Decimal || !isWordLike(t.kind(3)))
        return out;
    // A lone "." is a Decimal too, but no frequency: such a line stays chat.
    const std::optional<FrequencyText> frequency = formatSpotFrequency(t.text(2), *context.locale);
    if (!frequency)
        return out;

    SpotRequest spot;
    spot.callsign = t.text(3).toUpper();
    spot.frequency = frequency->text;
    // The date on the next line is worked out from this text, so the time has to be set first:
    // "1234" becomes "1234Z".
    spot.time = t.text(n).toUpper() + u'Z';
    spot.date = context.locale->formatSpotDate(spotDateFromHour(spot.time, context.now));
    spot.spotter = t.text(1).toUpper();
    spot.network = context.network;
    spot.band = context.bands->bandOfFrequency(frequency->kHz);
    spot.mode = context.bands->inferSpotMode(t, 4, n, frequency->kHz);
    // A spot of the operator's own station says where the operator is heard from.
    if (spot.callsign == context.myCallsign.toUpper())
        spot.origin = context.operatorLocationName;
    else
        spot.origin = context.originOf ? context.originOf(spot.spotter) : QStringLiteral("?");
    // The offsets of 2 step over the blank on either side. In "Q1AB 14025.0 Q9XY up 2 599 1234"
    // the callsign ends in column 17 and the time starts in 28, so columns 19 to 26 give "up 2
    // 599". With four tokens the time follows the callsign directly and there are no notes.
    const QString notes = n > 4 ? columns(rest, t.end(3) + 2, t.start(n) - 2) : QString();
    spot.notes = notes.isEmpty() ? QStringLiteral(" ") : notes;
    out.spot = std::move(spot);
    return out;
}

} // namespace tallyburn
