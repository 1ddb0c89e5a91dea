#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace tallyburn {

// One segment of the band plan: both edges in whole kHz and inclusive.
struct BandModeEntry {
    qint32 lowEdge = 0;
    qint32 highEdge = 0;
    QString mode; // "CW", "USB", "LSB", "RTTY", "PSK", "MFSK", "AM", "FM" ...
    QString band; // "160M" ... "12CM"

    friend bool operator==(const BandModeEntry&, const BandModeEntry&) = default;
};

class ErrorLog;
class LineTokens;
class UserMessages;

// The band plan of BandModes.txt: which mode and band a frequency lies in, and the mode a
// spot comment names. Read once at start-up; the lookups only read it, so every cluster
// window and the IRC parser share one table.
class BandModeTable {
public:
    static constexpr int MaxEntries = 80;

    // <programFolder>/BandModes.txt
    static QString filePath(const QString& programFolder);

    // Empties the table and fills it from BandModes.txt in the program folder. A missing
    // file is told to the operator and leaves the table empty; an unreadable field or more
    // than 80 entries is logged under "ClusterModule.LoadBandModeData" and the entries read
    // before stay in force. log and messages may be null (nothing is reported then).
    void loadBandModeData(const QString& programFolder, ErrorLog* log, UserMessages* messages);

    // The same reading rules over the content of a file.
    void loadFromContent(const QByteArray& content, ErrorLog* log);

    // Mode of the first entry whose edges hold the frequency (kHz, both edges inclusive),
    // or the empty text.
    QString modeOfFrequency(double frequency) const;
    // Band of the first entry whose edges hold the frequency, or "?".
    QString bandOfFrequency(double frequency) const;

    // The spot mode of a comment: the first Word token among tokens first..last that is a
    // mode keyword ("RTTY", "PSK31", "CW", "FT8" ... in any case), else the band plan's mode at the
    // frequency with "USB" and "LSB" given as "SSB".
    QString inferSpotMode(const LineTokens& tokens, int first, int last, double frequency) const;

    const std::vector<BandModeEntry>& entries() const { return m_entries; }

private:
    const BandModeEntry* find(double frequency) const;

    std::vector<BandModeEntry> m_entries;
};

} // namespace tallyburn
