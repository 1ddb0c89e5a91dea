#include "cluster/parsing/BandModeTable.h"

#include "cluster/parsing/LineTokenizer.h"
#include "common/ErrorLog.h"
#include "common/UserMessages.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>
#include <optional>

namespace tallyburn {

namespace {

const QString kLoadProcedure = QStringLiteral("ClusterModule.LoadBandModeData");
constexpr int kSubscriptOutOfRange = 9; // the 81st entry has no place
constexpr int kTypeMismatch = 13;       // an edge that is no number
constexpr int kOverflow = 6;            // an edge beyond a 32-bit kHz value
constexpr int kFileUnreadable = 75;

struct ModeKeyword {
    const char* word;
    const char* mode;
};

// Whole words only: "PSK63" or "RTTY!" name no mode. Skimmers write "CW" into every spot
// they send, also on the beacon and data sub-bands, and digital operators name their mode,
// so a named mode outranks the band plan.
constexpr ModeKeyword kModeKeywords[] = {
    {"RTTY", "RTTY"}, {"FSK", "RTTY"},  {"AFSK", "RTTY"}, {"PSK", "PSK"},   {"PSK31", "PSK"}, {"QPSK", "PSK"},
    {"BPSK", "PSK"},  {"SSTV", "SSTV"}, {"HELL", "HELL"}, {"MFSK", "MFSK"}, {"CW", "CW"},     {"SSB", "SSB"},
    {"USB", "SSB"},   {"LSB", "SSB"},   {"FT8", "MFSK"},  {"FT4", "MFSK"},  {"JT65", "MFSK"}, {"JS8", "MFSK"},
};

// Fields of the band plan: separated by commas or line breaks, blanks before a field
// skipped, a field may be enclosed in double quotes. Empty lines separate nothing, so a
// blank line or a final line break does not begin an entry of its own.
class FieldReader {
public:
    explicit FieldReader(const QByteArray& content) : m_data(content) {}

    // True when nothing but blanks and line breaks is left.
    bool atEnd() const
    {
        for (qsizetype i = m_pos; i < m_data.size(); ++i) {
            const char c = m_data.at(i);
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                return false;
        }
        return true;
    }

    QString read()
    {
        skipBlanks();
        // Where a line begins, empty lines are passed over; after a comma an immediate line
        // break ends an empty field.
        while (m_afterLineBreak && m_pos < m_data.size() && isLineBreak(m_data.at(m_pos))) {
            consumeLineBreak();
            skipBlanks();
        }
        QByteArray value;
        if (m_pos < m_data.size() && m_data.at(m_pos) == '"') {
            ++m_pos;
            const qsizetype close = m_data.indexOf('"', m_pos);
            const qsizetype stop = close < 0 ? m_data.size() : close;
            value = m_data.mid(m_pos, stop - m_pos);
            m_pos = close < 0 ? m_data.size() : close + 1;
            // anything between the closing quote and the separator is not part of the value
            while (m_pos < m_data.size() && m_data.at(m_pos) != ',' && !isLineBreak(m_data.at(m_pos)))
                ++m_pos;
        } else {
            const qsizetype first = m_pos;
            while (m_pos < m_data.size() && m_data.at(m_pos) != ',' && !isLineBreak(m_data.at(m_pos)))
                ++m_pos;
            value = m_data.mid(first, m_pos - first);
            while (!value.isEmpty() && (value.back() == ' ' || value.back() == '\t'))
                value.chop(1);
        }
        m_afterLineBreak = false;
        if (m_pos < m_data.size()) {
            if (m_data.at(m_pos) == ',')
                ++m_pos;
            else
                consumeLineBreak();
        }
        return QString::fromLatin1(value);
    }

private:
    static bool isLineBreak(char c) { return c == '\r' || c == '\n'; }
    void skipBlanks()
    {
        while (m_pos < m_data.size() && (m_data.at(m_pos) == ' ' || m_data.at(m_pos) == '\t'))
            ++m_pos;
    }
    void consumeLineBreak()
    {
        if (m_data.at(m_pos) == '\r' && m_pos + 1 < m_data.size() && m_data.at(m_pos + 1) == '\n')
            ++m_pos;
        ++m_pos;
        m_afterLineBreak = true;
    }

    const QByteArray& m_data;
    qsizetype m_pos = 0;
    bool m_afterLineBreak = true;
};

struct EdgeError {
    int number;
    QString description;
};

// An empty field reads as 0; a number with a fraction is rounded to the nearest kHz.
std::optional<EdgeError> readEdge(const QString& field, qint32& edge)
{
    const QString text = field.trimmed();
    if (text.isEmpty()) {
        edge = 0;
        return std::nullopt;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    const QString shown = text.left(40);
    if (!ok || !std::isfinite(value))
        return EdgeError{kTypeMismatch, QStringLiteral("\"%1\" is no frequency in kHz").arg(shown)};
    const double rounded = std::nearbyint(value);
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
        return EdgeError{kOverflow, QStringLiteral("\"%1\" is too large for a frequency in kHz").arg(shown)};
    edge = static_cast<qint32>(rounded);
    return std::nullopt;
}

} // namespace

QString BandModeTable::filePath(const QString& programFolder)
{
    return programFolder + QStringLiteral("/BandModes.txt");
}

void BandModeTable::loadBandModeData(const QString& programFolder, ErrorLog* log, UserMessages* messages)
{
    m_entries.clear();
    const QString path = filePath(programFolder);
    if (!QFileInfo(path).isFile()) {
        if (messages)
            messages->showMessage(QStringLiteral("Band-Mode file ") + path
                                  + QStringLiteral(" does not exist"));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (log)
            log->logError(kFileUnreadable, kLoadProcedure, path + QStringLiteral(": ") + file.errorString());
        return;
    }
    // The table holds at most 80 short lines; a file far beyond that is no band plan, so
    // only its beginning is read.
    loadFromContent(file.read(1 << 20), log);
}

void BandModeTable::loadFromContent(const QByteArray& content, ErrorLog* log)
{
    m_entries.clear();
    FieldReader reader(content);
    while (!reader.atEnd()) {
        if (int(m_entries.size()) == MaxEntries) {
            if (log)
                log->logError(kSubscriptOutOfRange, kLoadProcedure,
                              QStringLiteral("the band plan holds more than %1 entries; the rest is ignored")
                                  .arg(MaxEntries));
            return;
        }
        // An entry cut short by the end of the file stays with its unread fields zero or
        // empty; it cannot match a positive frequency unless both edges were read.
        BandModeEntry& entry = m_entries.emplace_back();
        std::optional<EdgeError> error = readEdge(reader.read(), entry.lowEdge);
        if (!error && !reader.atEnd())
            error = readEdge(reader.read(), entry.highEdge);
        if (error) {
            m_entries.pop_back();
            if (log)
                log->logError(
                    error->number, kLoadProcedure,
                    QStringLiteral("entry %1: %2").arg(m_entries.size() + 1).arg(error->description));
            return;
        }
        if (reader.atEnd())
            return;
        entry.mode = reader.read();
        if (reader.atEnd())
            return;
        entry.band = reader.read();
    }
}

const BandModeEntry* BandModeTable::find(double frequency) const
{
    for (const BandModeEntry& entry : m_entries) {
        if (frequency >= double(entry.lowEdge) && frequency <= double(entry.highEdge))
            return &entry;
    }
    return nullptr;
}

QString BandModeTable::modeOfFrequency(double frequency) const
{
    const BandModeEntry* entry = find(frequency);
    return entry ? entry->mode : QString();
}

QString BandModeTable::bandOfFrequency(double frequency) const
{
    const BandModeEntry* entry = find(frequency);
    return entry ? entry->band : QStringLiteral("?");
}

QString BandModeTable::inferSpotMode(const LineTokens& tokens, int first, int last, double frequency) const
{
    const int from = std::max(first, 1);
    const int to = std::min(last, tokens.count());
    for (int k = from; k <= to; ++k) {
        if (tokens.kind(k) != TokenKind::Word)
            continue;
        const QString& word = tokens.text(k);
        if (word.size() < 2 || word.size() > 5)
            continue;
        for (const ModeKeyword& keyword : kModeKeywords) {
            if (word.compare(QLatin1String(keyword.word), Qt::CaseInsensitive) == 0)
                return QLatin1String(keyword.mode);
        }
    }
    const QString mode = modeOfFrequency(frequency);
    if (mode == u"USB" || mode == u"LSB")
        return QStringLiteral("SSB");
    return mode;
}

} // namespace tallyburn
