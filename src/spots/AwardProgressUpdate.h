#pragma once

#include "spots/SpotRecord.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tallyburn {

// What the logging sibling says about one entity after a QSO was logged, and how that
// re-annotates an entry of the entity.
//
// The progress list is a text of pieces, each followed by "|"; the piece at position k is
// the entity's status for slot k (0-10 the bands 160M to 2M, 11 phone, 12 CW, 13 RTTY,
// 14 PSK): "V" or "F" confirmed, any other non-empty text worked, empty not worked. Text
// after the last "|" is not a piece. Only positions 0 to 14 exist: a longer list is taken
// up to position 14 and the rest is counted in ignoredPieces(), so a sibling that sends
// more slots than we know never makes the update fail.
class AwardProgressUpdate {
public:
    static constexpr int SlotCount = 15;

    AwardProgressUpdate(QString callsign, QString band, QString mode, const QString& progressList);

    // Exact, case-sensitive: "160M" -> 0 ... "2M" -> 10, anything else -1.
    static int progressBandSlot(const QString& band);
    // Exact: "USB", "LSB", "SSB", "AM", "FM" -> 11, "CW" -> 12, "RTTY" -> 13, "PSK" -> 14,
    // anything else -1.
    static int progressModeSlot(const QString& mode);

    // The piece at a slot; empty when the list is shorter.
    QString piece(int slot) const;
    int pieceCount() const { return int(m_pieces.size()); }
    int ignoredPieces() const { return m_ignored; }

    // The entry with its award fields brought up to date, or nullopt when it is left alone
    // because its band or mode has no slot. The result equals the entry when nothing
    // changes. BandSought and ModeSought are never touched.
    std::optional<SpotRecord> apply(const SpotRecord& entry) const;

private:
    QString m_callsign;
    QString m_band;
    QString m_mode;
    QStringList m_pieces;
    int m_ignored = 0;
};

} // namespace tallyburn
