#pragma once

#include "spots/SpotRecord.h"

#include <QLocale>
#include <QString>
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

    // The default width of a column in widths of one "A": the larger of the field name's
    // length and the field's size (8 for a time or a double, 4 for a long), plus one.
    static int defaultWidthInCharacters(SpotField field);
};

} // namespace tallyburn
