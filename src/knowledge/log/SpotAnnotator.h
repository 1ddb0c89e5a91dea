#pragma once

#include <QString>

namespace tallyburn {

// What the recorder asks about a new entry, in the order it asks: the DXCC prefix of the
// spotted callsign, then the award progress, the awards sought and the worked flags from
// the operator's log. The DXCC resolver and the log lookups implement it.
class SpotAnnotator {
public:
    virtual ~SpotAnnotator() = default;

    // Bracket one drain pass of the queue: the lookups in between may share one read of the
    // databases behind them.
    virtual void beginLookups() {}
    virtual void endLookups() {}

    // The DXCC prefix of the callsign, empty when none is found.
    virtual QString lookupSpotPrefix(const QString& callsign) = 0;

    // ProgressCode: "F" confirmed, "W" worked, "U" not worked, "?" unknown.
    virtual QString getBandProgress(const QString& prefix, const QString& band) = 0;
    virtual QString getModeProgress(const QString& prefix, const QString& mode) = 0;
    virtual QString getCountryProgress(const QString& prefix) = 0;

    // An award slot (3..13 bands, 14..17 mode families) or -1.
    virtual int awardBandIndex(const QString& band) = 0;
    virtual int awardModeIndex(const QString& mode) = 0;
    virtual bool awardSought(int slot) = 0;

    virtual bool callWorkedOnBand(const QString& callsign, const QString& band) = 0;
    virtual bool callWorkedInMode(const QString& callsign, const QString& mode) = 0;
    virtual bool callWorked(const QString& callsign) = 0;
};

} // namespace tallyburn
