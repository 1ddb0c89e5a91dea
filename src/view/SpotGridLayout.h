#pragma once

#include "spots/SpotRecord.h"

#include <array>
#include <functional>
#include <vector>

namespace tallyburn {

class SettingsStore;

// Where each grid column stands and how wide it is, kept between runs in SpotFieldOrder0..29
// and SpotColWidth0..29 of section "Spot". Column i is field i of the table; widths are
// pixels of the grid.
struct SpotGridLayout {
    std::array<int, SpotFieldCount> positions{}; // display position of column i
    std::array<int, SpotFieldCount> widths{};

    // The stored layout; defaultWidth(i) where a width is missing or not a 16-bit number,
    // i where a position is missing or not a number.
    static SpotGridLayout load(const SettingsStore& settings,
                               const std::function<int(SpotField)>& defaultWidth);
    void save(SettingsStore& settings) const;

    // The columns from left to right. Positions that are out of range or taken twice are
    // resolved by column number, so every column is shown exactly once.
    std::vector<int> columnsLeftToRight() const;

    // The columns the operator hid, kept apart in Hidden of section "GridColumns" as field
    // names, so a change of order leaves them as they are. Unknown names are passed over; a
    // list naming every column would leave an empty grid, so it hides none.
    static std::vector<int> loadHidden(const SettingsStore& settings);
    static void saveHidden(SettingsStore& settings, const std::vector<int>& columns);
};

} // namespace tallyburn
