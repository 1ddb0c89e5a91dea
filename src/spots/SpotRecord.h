#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <array>

namespace tallyburn {

// The thirty fields of one entry of table Spots, in their stored order. The numbering is
// the column order of the table and the default column order of the grid.
enum class SpotField : int {
    Callsign,
    DXCCPrefix,
    Frequency,
    FirstTime,
    LastTime,
    SpotTime,
    Source,
    Notes,
    Network,
    Band,
    Mode,
    Origin,
    BandWorked,
    ModeWorked,
    BandProgress,
    ModeProgress,
    BandSought,
    ModeSought,
    Index,
    UN,
    NAE,
    NAM,
    NAW,
    SA,
    EU,
    AF,
    AS,
    OC,
    CountryProgress,
    CountryWorked,
};
inline constexpr int SpotFieldCount = 30;

enum class SpotFieldType { Text, Double, DateTime, Long };

struct SpotFieldInfo {
    const char* name;
    SpotFieldType type;
    int size; // characters, for Text fields; 0 otherwise
};

// Name, type and size of every field, indexed by SpotField.
const std::array<SpotFieldInfo, SpotFieldCount>& spotFields();
inline const SpotFieldInfo& spotFieldInfo(SpotField f)
{
    return spotFields()[static_cast<int>(f)];
}
// The field of that name, compared without regard to case; -1 when there is none.
int spotFieldByName(const QString& name);

// One entry. Every field may be null (never written), as an older table's added fields are;
// a null QVariant stands for it. Text fields hold QString, Frequency a double, the three
// times a UTC QDateTime, Index a qint32.
struct SpotRecord {
    qint64 rowId = 0; // creation order: a larger rowId was created later
    std::array<QVariant, SpotFieldCount> values;

    const QVariant& value(SpotField f) const { return values[static_cast<int>(f)]; }
    void set(SpotField f, QVariant v) { values[static_cast<int>(f)] = std::move(v); }

    QString text(SpotField f) const { return value(f).toString(); }
    double frequency() const { return value(SpotField::Frequency).toDouble(); }
    QDateTime time(SpotField f) const { return value(f).toDateTime(); }
    qint32 index() const { return value(SpotField::Index).toInt(); }

    friend bool operator==(const SpotRecord&, const SpotRecord&) = default;
};

} // namespace tallyburn
