#pragma once

#include <QString>

namespace tallyburn {

// What a new entry learns from the DXCC database and the operator's log, one member per
// field the recorder stores.
struct SpotAnnotation {
    // The DXCC prefix of the entity; "?" when none is known.
    QString dxccPrefix;
    // ProgressCode of the entity on the band, in the mode family and overall: "F" confirmed,
    // "W" worked, "U" not worked, "?" unknown.
    QString bandProgress;
    QString modeProgress;
    QString countryProgress;
    // Whether the operator pursues the award of the band and of the mode family.
    bool bandSought = false;
    bool modeSought = false;
    // Whether the log holds this very callsign on the band, in the mode, and at all.
    bool bandWorked = false;
    bool modeWorked = false;
    bool countryWorked = false;

    bool operator==(const SpotAnnotation&) const = default;
};

// What the recorder asks about a new entry: everything it stores beyond what the spot
// itself says, in one answer.
class SpotAnnotator {
public:
    virtual ~SpotAnnotator() = default;

    // The annotation of a new entry of `callsign` with the band and mode it is stored with.
    // rememberedPrefix is the DXCC prefix an earlier entry of the same callsign carries:
    // when it is not empty it is taken as it is, and the DXCC database is not asked.
    virtual SpotAnnotation annotate(const QString& callsign, const QString& band, const QString& mode,
                                    const QString& rememberedPrefix) = 0;
};

} // namespace tallyburn
