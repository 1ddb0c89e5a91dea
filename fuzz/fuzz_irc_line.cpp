// What an IRC server may send, cut into lines as the connection cuts them (a carriage return
// ends a line, line feeds and bells are no part of it), each line taken apart and
// interpreted: PING replies, status and chat lines, relay-bot spots and WWV bulletins. The
// first byte picks the notation and the clock, so the German separators and the hours around
// midnight (where a spot's date moves a day) are reached.
#include "FuzzSupport.h"

#include "cluster/parsing/BandModeTable.h"
#include "common/LocaleInfo.h"
#include "irc/IrcColorText.h"
#include "irc/IrcLineInterpreter.h"
#include "irc/IrcMessage.h"
#include "spots/SpotTextParsing.h"

#include <QFile>

#include <array>

using namespace tallyburn;

namespace {

struct Rig {
    BandModeTable bands;
    LocaleInfo english{QLocale(QLocale::English, QLocale::UnitedStates)};
    LocaleInfo german{QLocale(QLocale::German, QLocale::Germany)};
    const std::array<QTime, 4> times{QTime(12, 35, 10), QTime(0, 5), QTime(23, 58), QTime(23, 0)};

    Rig()
    {
        fuzz::FuzzProcess::instance();
        QFile plan(QStringLiteral(TALLYBURN_SOURCE_DIR "/data/BandModes.txt"));
        if (plan.open(QIODevice::ReadOnly))
            bands.loadFromContent(plan.readAll(), nullptr);
    }

    IrcLineContext context(uint8_t choice) const
    {
        IrcLineContext context;
        context.parse.now = QDateTime(QDate(2026, 12, 20), times[(choice >> 1) & 3], Qt::UTC);
        context.parse.myCallsign = QStringLiteral("n0call");
        context.parse.operatorLocationName = QStringLiteral("EU");
        context.parse.network = QStringLiteral("cqdx");
        context.parse.bands = &bands;
        context.parse.locale = (choice & 1) ? &german : &english;
        context.parse.originOf = [](const QString& spotter) {
            return spotter.startsWith(u'W') ? QStringLiteral("NA-E") : QStringLiteral("?");
        };
        context.bots.nicks = QStringList{QStringLiteral("DXS"), QStringLiteral("DXL"), QStringLiteral("DDX")};
        context.bots.callsignPrefix = QStringLiteral("Q7DX");
        return context;
    }
};

// The three parts lie where the line has them, one blank between them and nothing left out:
// what the display rules cut at fixed places must be the received text, not a shifted copy.
void checkLayout(const QString& line, const IrcMessage& message)
{
    fuzz::require(!message.prefix.contains(u' ') && !message.command.contains(u' '),
                  "prefix and command hold no blank");
    qsizetype at = 0;
    if (line.startsWith(u':')) {
        fuzz::require(QStringView(line).sliced(1).startsWith(message.prefix), "the prefix follows the colon");
        at = 1 + message.prefix.size();
        if (at == line.size()) {
            fuzz::require(message.command.isEmpty() && message.parameters.isEmpty(), "a prefix alone");
            return;
        }
        ++at; // the blank after the prefix
    } else {
        fuzz::require(message.prefix.isEmpty(), "no prefix without a colon");
    }
    fuzz::require(QStringView(line).sliced(at).startsWith(message.command), "the command follows the prefix");
    at += message.command.size();
    if (at == line.size()) {
        fuzz::require(message.parameters.isEmpty(), "no parameters after the last blank");
        return;
    }
    fuzz::require(QStringView(line).sliced(at + 1) == message.parameters,
                  "the parameters are the rest of the line");

    fuzz::require(message.prefix.startsWith(message.nick()), "the nick begins the prefix");
    fuzz::require(message.parameters.startsWith(message.target()), "the target begins the parameters");
    fuzz::require(message.parameters.endsWith(message.trailing()), "the text ends the parameters");
}

void checkSpot(const QString& line, const SpotRequest& spot, const IrcLineContext& context)
{
    const QString upper = line.toUpper();
    fuzz::require(!spot.callsign.isEmpty() && upper.contains(spot.callsign),
                  "a spot names a received callsign");
    fuzz::require(!spot.spotter.isEmpty() && upper.contains(spot.spotter), "a spot names its spotter");
    fuzz::require(!spot.frequency.isEmpty(), "a spot has a frequency");
    fuzz::require(spot.time.endsWith(u'Z') && !spot.date.isEmpty(), "a spot has a time and a date");
    fuzz::require(spot.network == context.parse.network, "a spot is of the channel");
    fuzz::require(!spot.band.isEmpty(), "a spot has a band or \"?\"");
    fuzz::require(spot.notes == QStringLiteral(" ") || line.contains(spot.notes),
                  "the notes are received text");
    const LocaleInfo& locale = *context.parse.locale;
    if (!networkSpotFault(spot, locale)) {
        const std::optional<double> kHz = locale.parseUserNumber(spot.frequency);
        fuzz::require(kHz && *kHz > 0, "an accepted frequency is a positive number");
    }
}

void checkOutcome(const QString& line, const IrcMessage& message, const IrcLineOutcome& out,
                  const IrcLineContext& context)
{
    if (out.failed()) {
        fuzz::require(!out.spot && !out.propagation && !out.reply && out.paneText.isEmpty(),
                      "a failed line does nothing else");
        return;
    }
    const int results =
        int(out.spot.has_value()) + int(out.propagation.has_value()) + int(out.reply.has_value());
    fuzz::require(results <= 1, "a line is one thing");
    if (out.reply) {
        // A line end in the reply would let the server make the program send a line of its
        // choosing.
        fuzz::require(out.reply->startsWith("PONG ") && !out.reply->contains('\r')
                          && !out.reply->contains('\n'),
                      "a reply is one PONG line");
    }
    if (out.spot)
        checkSpot(line, *out.spot, context);
    if (out.propagation) {
        fuzz::require(!out.propagation->sfi.isEmpty() && !out.propagation->a.isEmpty()
                          && !out.propagation->k.isEmpty() && !out.propagation->time.isEmpty(),
                      "a WWV report has every index and a time");
    }
    fuzz::require(!(out.spot || out.propagation) || out.paneText.isEmpty(),
                  "a bot's spot or bulletin is not shown");

    if (out.colorCodes) {
        qsizetype shown = 0;
        for (const ColoredRun& run : ircColoredRuns(out.paneText, RgbColor{})) {
            fuzz::require(!run.text.isEmpty(), "no empty run");
            shown += run.text.size();
        }
        fuzz::require(shown <= out.paneText.size(), "colour codes add no text");
        // The pane's menu offers a private reply to the sender of a chat line.
        const QString nick = message.nick();
        if (!nick.contains(u'>') && !nick.contains(u':') && out.paneText.startsWith(u'<')) {
            const std::optional<QString> partner = chatPartnerOfLine(out.paneText);
            fuzz::require(partner && *partner == nick, "a chat line names its sender");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Rig rig;
    if (size == 0)
        return 0;
    const IrcLineContext context = rig.context(data[0]);
    ++data;
    --size;

    QByteArray pending;
    const auto handle = [&context](const QByteArray& bytes) {
        const QString line = QString::fromLatin1(bytes);
        const IrcMessage message = parseIrcMessage(line);
        checkLayout(line, message);
        (void)classifyIrcCommand(message.command);
        (void)ctcpRequestOf(message.trailing());
        checkOutcome(line, message, interpretIrcLine(line, context), context);
    };
    for (size_t i = 0; i < size; ++i) {
        const char byte = char(data[i]);
        if (byte == '\r') {
            handle(pending);
            pending.clear();
        } else if (byte != '\n' && byte != '\a') {
            pending.append(byte);
        }
    }
    handle(pending); // what the connection would still wait for, taken as if it had ended
    return 0;
}
