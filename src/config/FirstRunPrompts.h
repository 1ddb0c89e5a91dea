#pragma once

#include <QString>

#include <optional>

namespace tallyburn {

// The two first-run questions. The GUI answers them with its modal welcome windows; a
// headless run cannot ask anyone.
class FirstRunPrompts {
public:
    virtual ~FirstRunPrompts() = default;
    // The operator's callsign, or nothing when none can be had (the program must end).
    virtual std::optional<QString> captureCallsign() = 0;
    // The operator's origin area 1..8, or 0 when the prompt was closed without a choice.
    virtual int captureOrigin() = 0;
};

// Headless: nobody to ask. No callsign ends the run; no location leaves it at 0 ("?").
class UnattendedPrompts final : public FirstRunPrompts {
public:
    std::optional<QString> captureCallsign() override { return std::nullopt; }
    int captureOrigin() override { return 0; }
};

} // namespace tallyburn
