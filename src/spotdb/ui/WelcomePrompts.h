#pragma once

#include "spotdb/FirstRunPrompts.h"

namespace tallyburn {

// First-run questions asked with plain modal input dialogs, until the welcome windows of
// the operator's desk replace them.
class WelcomePrompts final : public FirstRunPrompts {
public:
    std::optional<QString> captureCallsign() override;
    int captureOrigin() override;
};

} // namespace tallyburn
