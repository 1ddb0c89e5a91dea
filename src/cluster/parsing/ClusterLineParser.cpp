#include "cluster/parsing/ClusterLineParser.h"

#include "cluster/parsing/BandModeTable.h"
#include "cluster/parsing/FrequencyText.h"
#include "cluster/parsing/LineTokenizer.h"
#include "common/LocaleInfo.h"
#include "common/TextChecks.h"
#include "spots/SpotTextParsing.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace tallyburn {

namespace {

const QString kTerminator = QStringLiteral("\r\n");

bool equalsIgnoringCase(const QString& text, const char* word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isWordLike(TokenKind kind)
{
    return kind == TokenKind::Word || kind == TokenKind::GridSquare;
}

// Text of the line between two 1-based columns, both inclusive, trimmed.
QString columns(const QString& line, int first, int last)
{
    if (first < 1 || last < first)
        return {};
    return QStringView(line)
        .sliced(first - 1, std::min<qsizetype>(last - first + 1, line.size() - first + 1))
        .trimmed()
        .toString();
}

// The last token carries the line terminator when the line has no more than 80 tokens; a
// line cut at the 80th token has nothing to take off.
bool stripTerminator(LineTokens& tokens)
{
    const int n = tokens.count();
    const QString& last = tokens.text(n);
    if (!last.endsWith(kTerminator))
        return false;
    tokens.setText(n, last.chopped(kTerminator.size()));
    return true;
}

struct SpotFields {
    QString callsign;
    QString frequencyToken;
    QString time;
    QString spotter;
    QString comment;
    int modeFirst = 0;
    int modeLast = 0;
};

bool isAsciiDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

// A CQ zone (1 to 40) or ITU zone (1 to 90), as a node writes it into its own column.
bool isZone(const QString& token)
{
    if (token.isEmpty() || token.size() > 2 || !std::all_of(token.cbegin(), token.cend(), isAsciiDigit))
        return false;
    const int zone = token.toInt();
    return zone >= 1 && zone <= 90;
}

// What a node may put after the time on its own: the spotter's locator (DXSpider's
// set/dxgrid) or the spotter's zone (set/dxcq, set/dxitu). The empty token is what is left
// of the terminator after a trailing blank.
bool isColumnAfterTime(const QString& token)
{
    return token.isEmpty() || isGridSquare(token) || isZone(token);
}

// The last token that can be the spot time: a time followed only by the columns a node
// appends after it. 0 when there is none at or after token 6.
int timeBeforeColumns(const LineTokens& t)
{
    int k = t.count();
    while (k > 6 && isColumnAfterTime(t.text(k)))
        --k;
    return isSpotTime(t.text(k)) ? k : 0;
}

SpotFields announcement(const QString& line, LineTokens& t, const QDateTime& now)
{
    const int n = t.count();
    const bool hadTerminator = stripTerminator(t);
    // the column of the last character before the terminator
    const int lineEnd = t.end(n) - (hadTerminator ? int(kTerminator.size()) : 0);

    SpotFields f;
    f.spotter = t.text(3).toUpper();
    f.frequencyToken = t.text(4);
    f.callsign = t.text(5).toUpper();
    f.time = now.toUTC().toString(QStringLiteral("HHmm")) + QLatin1Char('Z');
    if (n == 6)
        f.time = t.text(6).toUpper();
    if (n > 6) {
        if (const int k = timeBeforeColumns(t); k > 0) {
            // The comment runs from the callsign to the time. DXSpider's set/dxgrid writes
            // the DX station's locator into the last columns of the padded comment field,
            // one blank before the time; a locator with padding after it is the spotter's
            // own text and stays. set/dxcq and set/dxitu do the same with the DX station's
            // zone, and then the spotter's zone follows the time: a bare number there is
            // only taken for a zone with the spotter's beside it, so "up 5" stays.
            int commentLast = t.start(k) - 2;
            const bool beforeTime =
                k - 1 > 5 && t.end(k - 1) == t.start(k) - 2 && line.at(t.end(k - 1)) == u' ';
            const bool spotterZone = k < t.count() && isZone(t.text(k + 1));
            if (beforeTime && (isGridSquare(t.text(k - 1)) || (spotterZone && isZone(t.text(k - 1)))))
                commentLast = t.start(k - 1) - 2;
            f.time = t.text(k).toUpper();
            f.comment = columns(line, t.end(5) + 2, commentLast);
        } else if (isSpotTime(t.text(6))) {
            f.time = t.text(6).toUpper();
            f.comment = columns(line, t.end(6) + 2, lineEnd);
        } else {
            // Nodes and skimmers put more after the time: the spotter's state ("1233Z MA")
            // or a mix of columns. The time is then the last spot time among the tokens
            // between, and what follows it is not comment.
            for (int k = n - 1; k > 6; --k) {
                if (isSpotTime(t.text(k))) {
                    f.time = t.text(k).toUpper();
                    f.comment = columns(line, t.end(5) + 2, t.start(k) - 2);
                    break;
                }
            }
        }
    }
    f.modeFirst = 6;
    f.modeLast = n;
    return f;
}

// The SFI, A and K of a WCY bulletin, found by their names after the sending station. The
// bulletin is refused, and the line stays an ordinary one, unless each of the three appears
// exactly once with a value of digits (K one, A and SFI up to three).
std::optional<PropagationReport> wcyBulletin(const QString& line, const LineTokens& t,
                                             const ParseContext& context)
{
    if (t.count() < 4 || t.kind(1) != TokenKind::Word || !equalsIgnoringCase(t.text(1), "WCY")
        || !equalsIgnoringCase(t.text(2), "de"))
        return std::nullopt;
    static const QRegularExpression field(QStringLiteral("(?<![^\\s:,])([A-Za-z]+)=([^\\s,<>]*)"));
    struct Value {
        const char* name;
        qsizetype maxDigits;
        QString text;
        int seen = 0;
    };
    std::array<Value, 3> values{{{"SFI", 3, {}}, {"A", 3, {}}, {"K", 1, {}}}};
    QRegularExpressionMatchIterator it = field.globalMatch(line, t.end(3));
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        for (Value& v : values) {
            if (equalsIgnoringCase(match.captured(1), v.name)) {
                v.text = match.captured(2);
                ++v.seen;
            }
        }
    }
    for (const Value& v : values) {
        if (v.seen != 1 || v.text.isEmpty() || v.text.size() > v.maxDigits
            || !std::all_of(v.text.cbegin(), v.text.cend(), isAsciiDigit))
            return std::nullopt;
    }
    return PropagationReport{values[0].text, values[1].text, values[2].text,
                             generalDateTimeText(context.now.toUTC(), *context.locale),
                             PropagationSource::Wcy};
}

SpotFields listing(const QString& line, LineTokens& t)
{
    const int n = t.count();
    // Only a four-token line has its time in the last token; the terminator is no part of it.
    stripTerminator(t);
    SpotFields f;
    f.spotter = t.text(n - 1).toUpper();
    f.frequencyToken = t.text(1);
    f.callsign = t.text(2).toUpper();
    f.time = t.text(4).toUpper();
    if (n > 6)
        f.comment = columns(line, t.end(4) + 2, t.start(n - 1) - 2);
    f.modeFirst = 5;
    f.modeLast = n - 2;
    return f;
}

// Fills the request from the fields both spot forms share. False when the frequency
// cannot be read.
bool completeSpot(ParsedLine& out, const SpotFields& f, const LineTokens& tokens, const ParseContext& context)
{
    const std::optional<FrequencyText> frequency = formatSpotFrequency(f.frequencyToken, *context.locale);
    if (!frequency) {
        out.failure = QStringLiteral("the frequency \"%1\" is no number").arg(f.frequencyToken.left(40));
        return false;
    }
    SpotRequest spot;
    spot.callsign = f.callsign;
    spot.frequency = frequency->text;
    spot.time = f.time;
    spot.date = context.locale->formatSpotDate(spotDateFromHour(f.time, context.now));
    spot.spotter = f.spotter;
    spot.network = context.network;
    spot.band = context.bands->bandOfFrequency(frequency->kHz);
    spot.mode = context.bands->inferSpotMode(tokens, f.modeFirst, f.modeLast, frequency->kHz);
    // A spot of the operator's own station says where the operator is heard from, so it
    // carries the operator's area rather than the spotter's.
    if (spot.callsign == context.myCallsign.toUpper())
        spot.origin = context.operatorLocationName;
    else
        spot.origin = context.originOf ? context.originOf(spot.spotter) : QStringLiteral("?");
    spot.notes = f.comment.isEmpty() ? QStringLiteral(" ") : f.comment;
    out.spot = std::move(spot);
    return true;
}

} // namespace

ParsedLine parseClusterLine(const QString& line, const ParseContext& context)
{
    ParsedLine out;
    out.text = line;
    LineTokens t = tokenizeLine(line);
    const int n = t.count();

    if (n >= 10 && t.kind(1) == TokenKind::Word && equalsIgnoringCase(t.text(1), "WWV")
        && t.kind(6) == TokenKind::Integer && t.kind(8) == TokenKind::Integer
        && t.kind(10) == TokenKind::Integer) {
        out.role = PaneColorRole::WWV;
        out.propagation = PropagationReport{t.text(6), t.text(8), t.text(10),
                                            generalDateTimeText(context.now.toUTC(), *context.locale),
                                            PropagationSource::Wwv};
        return out;
    }

    if (context.wcyBulletins) {
        if (std::optional<PropagationReport> report = wcyBulletin(line, t, context)) {
            out.role = PaneColorRole::WWV;
            out.propagation = std::move(report);
            return out;
        }
    }

    if (n >= 5 && t.kind(1) == TokenKind::Word && equalsIgnoringCase(t.text(1), "DX")
        && t.kind(4) == TokenKind::Decimal && isWordLike(t.kind(5))) {
        const SpotFields fields = announcement(line, t, context.now);
        // "DX de SPOTTER: 14025.0" and a blank: the terminator stood in the callsign's place,
        // and a spot of nobody is no spot.
        if (fields.callsign.isEmpty())
            return out;
        if (completeSpot(out, fields, t, context))
            out.role = PaneColorRole::DX;
        return out;
    }

    if (n >= 4 && t.kind(1) == TokenKind::Decimal && t.kind(3) == TokenKind::Word && isWordLike(t.kind(2))
        && t.text(4).size() >= 5 && t.text(4).at(4).toUpper() == u'Z') {
        const SpotFields fields = listing(line, t);
        if (completeSpot(out, fields, t, context))
            out.role = PaneColorRole::DX;
        return out;
    }

    return out;
}

} // namespace tallyburn
