#pragma once

#include <QtGlobal>

#include <optional>

namespace tallyburn {

// The port of a cluster slot as the configuration holds it: 1-65535. No number (the box
// held letters, a sign or nothing), a number out of range or port 0, which no node can
// listen on, is no port.
std::optional<quint16> telnetPort(std::optional<int> number);

} // namespace tallyburn
