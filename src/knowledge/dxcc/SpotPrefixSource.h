#pragma once

#include <QString>

namespace tallyburn {

// Where the annotation of new entries finds a callsign's DXCC prefix.
class SpotPrefixSource {
public:
    virtual ~SpotPrefixSource() = default;
    virtual QString lookupSpotPrefix(const QString& callsign) = 0;
    // Around the lookups of one drain pass: the file is then locked and checked once for
    // the pass instead of once per statement.
    virtual void beginLookupBatch() {}
    virtual void endLookupBatch() {}
};

} // namespace tallyburn
