#pragma once

#include <QString>

namespace tallyburn {

// What every source (cluster parser, IRC extractor, local note) hands to the recorder: ten
// texts exactly as the source produced them. Nothing is parsed or cut here; the recorder
// decides what is usable.
struct SpotRequest {
    QString callsign;
    QString frequency; // kHz in the user's number notation, thousands separators allowed
    QString time;      // "hhmm" usually followed by "Z"; only the first four characters count
    QString date;      // the spot date pattern, or "dd-MMM-yyyy" with English month names
    QString spotter;
    QString network; // cluster window caption, IRC channel name or "local"
    QString band;
    QString mode;
    QString origin; // origin area label of the spotter: "NA-E" ... "OC" or "?"
    QString notes;

    friend bool operator==(const SpotRequest&, const SpotRequest&) = default;
};

} // namespace tallyburn
