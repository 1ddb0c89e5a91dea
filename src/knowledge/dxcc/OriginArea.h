#pragma once

#include <QString>

namespace tallyburn {

// Where a spotter (or the operator) is, in the nine coarse regions the origin filter and the
// operator-location buttons offer, in this order.
enum class OriginArea : int {
    Unknown = 0,
    NorthAmericaEast = 1,
    NorthAmericaMidwest = 2,
    NorthAmericaWest = 3,
    SouthAmerica = 4,
    Europe = 5,
    Africa = 6,
    Asia = 7,
    Oceania = 8,
};

// "?", "NA-E", "NA-M", "NA-W", "SA", "EU", "AF", "AS", "OC"; "?" outside 0..8.
QString originAreaLabel(int area);

} // namespace tallyburn
