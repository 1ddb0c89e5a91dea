#pragma once

#include "spots/SpotRecord.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tallyburn {

// The grid's columns: one per field of Spots in table order, headed by the field name
// except Frequency, DXCCPrefix ("Prefix"), SpotTime ("RcvdTime") and Origin ("LastOrigin"),
// and shown in the formats operators know from the spot lines.
class SpotGridColumns {
public:
    static QString caption(SpotField field);

    // The text of a cell. Frequency: two leading spaces, thousands separators and one
    // decimal ("  14,025.0"); the three times "dd-MMM-yy HHmm" in UTC; a null value is
    // empty; other fields as stored.
    static QString displayText(SpotField field, const QVariant& value, const QLocale& locale);
    static QString frequencyText(double kHz, const QLocale& locale);
    static QString timeText(const QDateTime& utc, const QLocale& locale);

    // The texts a column's default width must show whole: its caption and the widest values
    // it is expected to hold in this locale (a time in every month, the highest frequency of
    // the band plan, every band, mode and origin label, a text field filled to its size).
    // The window measures them with the grid's font, so a column fits whatever the font.
    static QStringList widthSamples(SpotField field, const QLocale& locale);
};

} // namespace tallyburn
