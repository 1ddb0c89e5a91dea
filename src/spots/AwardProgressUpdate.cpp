/*
 * Applies one progress message to stored spot entries. The constructor cuts the list into pieces,
 * slots 0 to 10 for bands and 11 to 14 for modes. apply then picks the two pieces that fit an
 * entry, derives its three progress codes from them, and sets worked flags if the callsign
 * matches. It changes a copy, so one object can serve many entries.
 */
#include "spots/AwardProgressUpdate.h"

namespace tallyburn {

namespace {

const QString Confirmed = QStringLiteral("F");
const QString Worked = QStringLiteral("W");
const QString NotWorked = QStringLiteral("U");
const QString Yes = QStringLiteral("Y");

bool isConfirmedPiece(const QString& piece)
{
    return piece == QLatin1String("V") || piece == QLatin1String("F");
}

// The sibling's piece as a ProgressCode.
QString progressOf(const QString& piece)
{
    if (isConfirmedPiece(piece))
        return Confirmed;
    return piece.isEmpty() ? NotWorked : Worked;
}

// Sets a text field, leaving the value alone when it already reads so.
void setText(SpotRecord& record, SpotField field, const QString& value)
{
    if (record.value(field).isNull() || record.text(field) != value)
        record.set(field, value);
}

// A worked flag is set only where it is not already "Y" in any case, so "y" stays as it is.
void setWorked(SpotRecord& record, SpotField field)
{
    if (record.text(field).compare(Yes, Qt::CaseInsensitive) != 0)
        record.set(field, Yes);
}

} // namespace

AwardProgressUpdate::AwardProgressUpdate(QString callsign, QString band, QString mode,
                                         const QString& progressList)
    : m_callsign(std::move(callsign)), m_band(std::move(band)), m_mode(std::move(mode))
{
    // "F|W||" splits into four parts and keeps three: "F", "W" and an empty one. Even an empty
    // text splits into one part, so there is something to remove.
    m_pieces = progressList.split(u'|');
    m_pieces.removeLast(); // what follows the last "|" (often nothing) is not a piece
    if (m_pieces.size() > SlotCount) {
        // Counted before the resize, which loses the surplus.
        m_ignored = int(m_pieces.size()) - SlotCount;
        m_pieces.resize(SlotCount);
    }
}

int AwardProgressUpdate::progressBandSlot(const QString& band)
{
    static const char* const bands[] = {"160M", "80M", "40M", "30M", "20M", "17M",
                                        "15M",  "12M", "10M", "6M",  "2M"};
    for (int slot = 0; slot < int(std::size(bands)); ++slot)
        if (band == QLatin1String(bands[slot]))
            return slot;
    return -1;
}

int AwardProgressUpdate::progressModeSlot(const QString& mode)
{
    // The five voice modes share one slot, so a single piece answers for them all.
    for (const char* phone : {"USB", "LSB", "SSB", "AM", "FM"})
        if (mode == QLatin1String(phone))
            return 11;
    if (mode == QLatin1String("CW"))
        return 12;
    if (mode == QLatin1String("RTTY"))
        return 13;
    if (mode == QLatin1String("PSK"))
        return 14;
    return -1;
}

QString AwardProgressUpdate::piece(int slot) const
{
    // A list that is too short gives an empty piece, which reads as not worked.
    return slot >= 0 && slot < m_pieces.size() ? m_pieces[slot] : QString();
}

std::optional<SpotRecord> AwardProgressUpdate::apply(const SpotRecord& entry) const
{
    const QString entryBand = entry.text(SpotField::Band);
    const QString entryMode = entry.text(SpotField::Mode);
    const int b = progressBandSlot(entryBand);
    const int m = progressModeSlot(entryMode);
    // Both slots are needed; otherwise the caller gets no record at all.
    if (b < 0 || m < 0)
        return std::nullopt;
    const QString r = piece(b);
    const QString modeProgress = progressOf(piece(m));
    QString bandProgress;
    QString countryProgress;
    // The country gets the better of the two results. A confirmed band settles it; a worked band
    // with a confirmed mode gives "F"; an empty band piece with a worked mode gives "W".
    if (isConfirmedPiece(r)) {
        bandProgress = Confirmed;
        countryProgress = Confirmed;
    } else if (!r.isEmpty()) {
        bandProgress = Worked;
        countryProgress = modeProgress == Confirmed ? Confirmed : Worked;
    } else {
        bandProgress = NotWorked;
        countryProgress = modeProgress;
    }

    SpotRecord updated = entry;
    setText(updated, SpotField::CountryProgress, countryProgress);
    setText(updated, SpotField::ModeProgress, modeProgress);
    setText(updated, SpotField::BandProgress, bandProgress);
    // A never-written callsign equals no callsign, not even an empty one.
    if (!entry.value(SpotField::Callsign).isNull() && entry.text(SpotField::Callsign) == m_callsign) {
        // Flags are only ever set here, never cleared. The country flag needs no more than the
        // callsign.
        setWorked(updated, SpotField::CountryWorked);
        if (entryBand == m_band)
            setWorked(updated, SpotField::BandWorked);
        // Modes are compared by slot, so a message for "SSB" also marks an entry in "USB". An
        // unknown message mode gives -1 and cannot match, as m is at least 11 here.
        if (m == progressModeSlot(m_mode))
            setWorked(updated, SpotField::ModeWorked);
    }
    return updated;
}

} // namespace tallyburn
