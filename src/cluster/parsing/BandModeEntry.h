#pragma once

#include <QString>

namespace tallyburn {

// One segment of the band plan: both edges in whole kHz and inclusive.
struct BandModeEntry {
    qint32 lowEdge = 0;
    qint32 highEdge = 0;
    QString mode; // "CW", "USB", "LSB", "RTTY", "PSK", "MFSK", "AM", "FM" ...
    QString band; // "160M" ... "12CM"

    friend bool operator==(const BandModeEntry&, const BandModeEntry&) = default;
};

} // namespace tallyburn
