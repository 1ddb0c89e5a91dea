#pragma once

#include "common/RgbColor.h"
#include "spots/SpotRecord.h"

#include <array>
#include <optional>

namespace tallyburn {

// How a grid row is drawn: always bold; black unless the entry's award need picks one of
// the three need colours.
class SpotRowStyle {
public:
    enum NeedLevel { Unneeded = 0, Unconfirmed = 1, Unworked = 2 };
    static constexpr RgbColor Black{};

    // The need level of an entry, or nullopt when the row stays black (a confirmed entity,
    // an unknown progress). The band and mode rules apply when the operator seeks that
    // award; seeking neither falls back to the entity as a whole.
    static std::optional<int> needLevel(const SpotRecord& entry);

    // The row colour: the need colour of the level, else black whatever the need colours are.
    static RgbColor colorOf(const SpotRecord& entry, const std::array<RgbColor, 3>& needColors);

private:
    static std::optional<int> singleRule(const QString& progress, const QString& worked);
};

} // namespace tallyburn
