/*
 * Narrows a configured number to 16 bits once its range is checked.
 */
#include "cluster/TelnetPort.h"

namespace tallyburn {

std::optional<quint16> telnetPort(std::optional<int> number)
{
    if (!number || *number < 1 || *number > 65535)
        return std::nullopt;
    return static_cast<quint16>(*number);
}

} // namespace tallyburn
