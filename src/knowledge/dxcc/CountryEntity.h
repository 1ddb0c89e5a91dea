#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace tallyburn {

// One alias of a country-file entity: a callsign beginning, or with `exactCallsign` a whole
// callsign, and the overrides written after it. An override that is absent leaves the
// entity's value.
struct CountryAlias {
    QString text; // upper-cased, without "=" and overrides
    bool exactCallsign = false;
    std::optional<int> cqZone;
    std::optional<int> ituZone;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> utcOffset;
    QString continent; // empty: the entity's
    int line = 0;      // where it was written, for messages
};

// One entity of a country file (the cty.dat format), as written.
struct CountryEntity {
    QString name;
    int cqZone = 0;
    int ituZone = 0;
    QString continent;
    double latitude = 0;
    double longitude = 0; // degrees west positive, as the country file writes them
    double utcOffset = 0;
    QString primaryPrefix; // without the WAE mark, case as written: "3D2/r"
    bool waeOnly = false;  // "*" before the primary prefix: an entity of the WAE list only
    int line = 0;
    std::vector<CountryAlias> aliases;
};

} // namespace tallyburn
