/*
 * Labels are looked up by position, so the array must stay in the order of the OriginArea values.
 */
#include "knowledge/dxcc/OriginArea.h"

#include <array>

namespace tallyburn {

QString originAreaLabel(int area)
{
    static const std::array<const char*, 9> labels{"?", "NA-E", "NA-M", "NA-W", "SA", "EU", "AF", "AS", "OC"};
    if (area < 0 || area >= static_cast<int>(labels.size()))
        return QStringLiteral("?");
    return QLatin1String(labels[static_cast<std::size_t>(area)]);
}

} // namespace tallyburn
