#pragma once

#include <QString>

#include <optional>

namespace tallyburn::settingvalues {

// Check-box states are stored "1"/"0", true/false values "True"/"False"; reading accepts
// either spelling and any whole number (non-zero is checked), as the suite's programs do.
std::optional<bool> parseFlag(const QString& text);
std::optional<int> parseInteger(const QString& text);

inline QString checkState(bool checked) { return checked ? QStringLiteral("1") : QStringLiteral("0"); }
inline QString boolean(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

} // namespace tallyburn::settingvalues
