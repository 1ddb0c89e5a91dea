/*
 * Turns the bytes of a country file into a list of entities with their aliases, or into one error
 * message that names a line. The parse function walks the lines with a two-state switch: either an
 * entity line is expected, or the alias list of the last entity is still open. Helpers check each
 * field as it is read and throw a Failure on the first problem, which parse catches and converts
 * to its return value. A refusal therefore discards the entities read so far, and callers get the
 * whole file or nothing.
 */
#include "knowledge/dxcc/CountryFileParser.h"

#include <QHash>
#include <QList>

namespace tallyburn {

namespace {

// Carries a problem and its line from any helper straight out to parse, so the helpers can return
// plain values. It is caught there and does not reach the caller.
class Failure {
public:
    Failure(int line, QString text) : m_line(line), m_text(std::move(text)) {}
    // The line number goes in first and the text last, so a percent sequence quoted from the file
    // is not taken for a placeholder.
    QString message() const { return QStringLiteral("line %1: %2").arg(m_line).arg(m_text); }

private:
    int m_line;
    QString m_text;
};

// The comparison is case-sensitive, so both callers upper-case the text first.
bool isContinent(const QString& text)
{
    static const QStringList known{QStringLiteral("NA"), QStringLiteral("SA"), QStringLiteral("EU"),
                                   QStringLiteral("AF"), QStringLiteral("AS"), QStringLiteral("OC"),
                                   QStringLiteral("AN")};
    return known.contains(text);
}

// Accepts upper-case ASCII only, so callers convert before asking. The slash passes here, and each
// caller then applies its own rule on where a slash may stand.
bool isCallsignCharacter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('/');
}

// Reads a whole number from 1 to highest, both included. Empty text, trailing characters and
// integer overflow all clear ok and are refused like a number out of range.
int zone(const QString& text, int highest, int line, const QString& what)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 1 || value > highest)
        throw Failure(
            line,
            QStringLiteral("%1 \"%2\" is not a number from 1 to %3").arg(what, text.trimmed()).arg(highest));
    return value;
}

// Both limits are themselves accepted: with a limit of 90, "90" passes and "90.5" is refused. The
// conversion expects a decimal point whatever the system locale is.
double number(const QString& text, double limit, int line, const QString& what)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || value < -limit || value > limit)
        throw Failure(
            line,
            QStringLiteral("%1 \"%2\" is not a number from -%3 to %3").arg(what, text.trimmed()).arg(limit));
    return value;
}

CountryEntity parseHeader(const QString& line, int lineNumber)
{
    QStringList fields = line.split(QLatin1Char(':'));
    // Eight fields, each closed by a colon: the split leaves an empty ninth.
    if (fields.size() != 9 || !fields.last().trimmed().isEmpty())
        throw Failure(lineNumber,
                      QStringLiteral("an entity line needs eight fields each ended by \":\" (name, CQ zone, "
                                     "ITU zone, continent, latitude, longitude, UTC offset, prefix)"));
    CountryEntity entity;
    entity.line = lineNumber;
    entity.name = fields[0].trimmed();
    if (entity.name.isEmpty())
        throw Failure(lineNumber, QStringLiteral("the entity has no name"));
    entity.cqZone = zone(fields[1], 40, lineNumber, QStringLiteral("CQ zone"));
    entity.ituZone = zone(fields[2], 90, lineNumber, QStringLiteral("ITU zone"));
    entity.continent = fields[3].trimmed().toUpper();
    if (!isContinent(entity.continent))
        throw Failure(lineNumber, QStringLiteral("\"%1\" is not a continent").arg(fields[3].trimmed()));
    entity.latitude = number(fields[4], 90, lineNumber, QStringLiteral("latitude"));
    entity.longitude = number(fields[5], 180, lineNumber, QStringLiteral("longitude"));
    entity.utcOffset = number(fields[6], 24, lineNumber, QStringLiteral("UTC offset"));
    QString prefix = fields[7].trimmed();
    // The star is a marker and not part of the prefix: "*TA1" sets waeOnly and leaves "TA1".
    if (prefix.startsWith(QLatin1Char('*'))) {
        entity.waeOnly = true;
        prefix.remove(0, 1);
    }
    // The checks run on an upper-cased copy, while the prefix is stored as written. "3D2/r" passes
    // and keeps its small letter, so code that compares prefixes must upper-case them itself. One
    // slash is allowed, but not at the front.
    const QString upper = prefix.toUpper();
    if (upper.isEmpty() || upper.size() > CountryFileParser::MaximumAliasLength
        || !std::all_of(upper.begin(), upper.end(), isCallsignCharacter) || upper.startsWith(QLatin1Char('/'))
        || upper.count(QLatin1Char('/')) > 1)
        throw Failure(lineNumber,
                      QStringLiteral("\"%1\" is not a usable entity prefix").arg(fields[7].trimmed()));
    entity.primaryPrefix = prefix;
    return entity;
}

// Reads the text of one override up to its closing mark.
QString enclosed(const QString& alias, qsizetype& at, QChar close, int line)
{
    // On entry the position is at the opening mark. Searching from the next character matters for
    // "~", where the opening and closing marks are the same. In "AB1(5)[8]" the position goes from
    // 3 to 6, the "[", and "5" is returned.
    const qsizetype end = alias.indexOf(close, at + 1);
    if (end < 0)
        throw Failure(line, QStringLiteral("\"%1\": override not closed by \"%2\"").arg(alias, close));
    const QString inner = alias.mid(at + 1, end - at - 1);
    at = end + 1;
    return inner;
}

// Splits one alias into its text and its overrides. "=K1ABC(4)[7]" gives the exact callsign K1ABC
// with CQ zone 4 and ITU zone 7. Overrides may come in any order, and a repeated one replaces the
// earlier value.
CountryAlias parseAlias(const QString& written, int line)
{
    CountryAlias alias;
    alias.line = line;
    qsizetype at = 0;
    if (written.startsWith(QLatin1Char('='))) {
        alias.exactCallsign = true;
        at = 1;
    }
    const qsizetype start = at;
    // Stops at the first character that cannot belong to a callsign, which is where the overrides
    // must begin. Text that starts with an override, such as "(5)", leaves nothing and is refused
    // below.
    while (at < written.size() && isCallsignCharacter(written.at(at).toUpper()))
        ++at;
    alias.text = written.mid(start, at - start).toUpper();
    if (alias.text.isEmpty() || alias.text.size() > CountryFileParser::MaximumAliasLength
        || alias.text.startsWith(QLatin1Char('/')))
        throw Failure(line, QStringLiteral("\"%1\" is not a callsign or prefix").arg(written));
    if (!alias.exactCallsign && alias.text.contains(QLatin1Char('/')))
        throw Failure(line,
                      QStringLiteral("\"%1\": a prefix cannot hold \"/\" (only exact callsigns, written "
                                     "with \"=\", can)")
                          .arg(written));
    // Each branch either moves the position past a closing mark or throws, so the loop ends.
    while (at < written.size()) {
        const QChar mark = written.at(at);
        if (mark == QLatin1Char('(')) {
            alias.cqZone =
                zone(enclosed(written, at, QLatin1Char(')'), line), 40, line, QStringLiteral("CQ zone"));
        } else if (mark == QLatin1Char('[')) {
            alias.ituZone =
                zone(enclosed(written, at, QLatin1Char(']'), line), 90, line, QStringLiteral("ITU zone"));
        } else if (mark == QLatin1Char('<')) {
            const QStringList position =
                enclosed(written, at, QLatin1Char('>'), line).split(QLatin1Char('/'));
            if (position.size() != 2)
                throw Failure(
                    line, QStringLiteral("\"%1\": a position is written <latitude/longitude>").arg(written));
            // Latitude and longitude are set together or not at all. DxccContentBuilder relies on
            // this: it tests the latitude and then reads both.
            alias.latitude = number(position[0], 90, line, QStringLiteral("latitude"));
            alias.longitude = number(position[1], 180, line, QStringLiteral("longitude"));
        } else if (mark == QLatin1Char('{')) {
            alias.continent = enclosed(written, at, QLatin1Char('}'), line).trimmed().toUpper();
            if (!isContinent(alias.continent))
                throw Failure(
                    line, QStringLiteral("\"%1\": \"%2\" is not a continent").arg(written, alias.continent));
        } else if (mark == QLatin1Char('~')) {
            alias.utcOffset =
                number(enclosed(written, at, QLatin1Char('~'), line), 24, line, QStringLiteral("UTC offset"));
        } else {
            throw Failure(line, QStringLiteral("\"%1\": unexpected \"%2\"").arg(written, mark));
        }
    }
    return alias;
}

} // namespace

// The error pointer may be null, in which case the message is dropped.
std::optional<std::vector<CountryEntity>> CountryFileParser::parse(const QByteArray& text, QString* error)
{
    std::vector<CountryEntity> entities;
    try {
        // Size and zero bytes are checked before the split, so unsuitable input is refused before
        // a list of lines is built.
        if (text.size() > MaximumSize)
            throw Failure(1, QStringLiteral("the file is larger than %1 MB, too large for a country file")
                                 .arg(MaximumSize / (1024 * 1024)));
        if (text.contains('\0'))
            throw Failure(1 + static_cast<int>(text.left(text.indexOf('\0')).count('\n')),
                          QStringLiteral("binary data, not a country file"));
        const QList<QByteArray> lines = text.split('\n');
        bool inAliases = false;
        QHash<QString, int> prefixLines;
        QHash<QString, int> nameLines;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const int lineNumber = static_cast<int>(i + 1);
            // Latin-1 maps each byte to one character, so decoding cannot fail. Trimming also
            // removes the carriage return of files with CRLF line ends.
            const QString line = QString::fromLatin1(lines[i]).trimmed();
            if (line.isEmpty())
                continue;
            if (!inAliases) {
                CountryEntity entity = parseHeader(line, lineNumber);
                // Upper-casing makes "3D2/r" and "3D2/R" the same prefix. The star is already
                // gone, so "*TA1" and "TA1" clash too. Names are compared exactly.
                const QString key = entity.primaryPrefix.toUpper();
                if (prefixLines.contains(key))
                    throw Failure(lineNumber,
                                  QStringLiteral("the entity prefix %1 was already given on line %2")
                                      .arg(entity.primaryPrefix)
                                      .arg(prefixLines.value(key)));
                if (nameLines.contains(entity.name))
                    throw Failure(lineNumber,
                                  QStringLiteral("the entity name \"%1\" was already given on line %2")
                                      .arg(entity.name)
                                      .arg(nameLines.value(entity.name)));
                prefixLines.insert(key, lineNumber);
                nameLines.insert(entity.name, lineNumber);
                // The move comes last because the checks and both inserts above still read the
                // entity.
                entities.push_back(std::move(entity));
                inAliases = true;
                continue;
            }
            // A colon here means the next entity line was reached while the list was open. Testing
            // for it first reports the missing ";" instead of a malformed alias.
            if (line.contains(QLatin1Char(':')))
                throw Failure(lineNumber,
                              QStringLiteral("the alias list of %1 (line %2) is not ended by \";\"")
                                  .arg(entities.back().name)
                                  .arg(entities.back().line));
            // The line is already trimmed, so the ";" has to be its last character; a new entity
            // cannot start on the same line.
            const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
            if (semicolon >= 0 && semicolon != line.size() - 1)
                throw Failure(lineNumber, QStringLiteral("text after the \";\" that ends the alias list"));
            const QString list = semicolon >= 0 ? line.left(semicolon) : line;
            // A line break separates aliases as a comma does; the file ends its lines with one.
            for (const QString& part : list.split(QLatin1Char(','))) {
                const QString written = part.trimmed();
                // Empty parts are normal, since a line ending in a comma yields one. The alias
                // keeps its own line number, which can differ from that of its entity.
                if (!written.isEmpty())
                    entities.back().aliases.push_back(parseAlias(written, lineNumber));
            }
            if (semicolon >= 0)
                inAliases = false;
        }
        if (inAliases)
            throw Failure(
                static_cast<int>(lines.size()),
                QStringLiteral("the file ends inside the alias list of %1 (line %2); \";\" is missing")
                    .arg(entities.back().name)
                    .arg(entities.back().line));
        // Reached by an empty file or one of blank lines, which would otherwise count as a
        // successful parse.
        if (entities.empty())
            throw Failure(1, QStringLiteral("no entity in the file"));
    } catch (const Failure& failure) {
        if (error)
            *error = failure.message();
        return std::nullopt;
    }
    return entities;
}

} // namespace tallyburn
