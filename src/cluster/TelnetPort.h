#pragma once

#include <QString>

#include <optional>

namespace tallyburn {

// The port of a cluster slot as typed: decimal digits, blanks around them allowed, 1-65535.
// Anything else (letters, an empty text, a sign, a number out of range, port 0, which no
// node can listen on) is no port.
std::optional<quint16> parseTelnetPort(const QString& text);

} // namespace tallyburn
