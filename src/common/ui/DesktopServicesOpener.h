#pragma once

#include "common/DesktopShell.h"

namespace tallyburn {

// The opener of the windowed program: Qt's desktop services, which know the running
// desktop's way of opening documents. Their answer is immediate.
class DesktopServicesOpener final : public DocumentOpener {
public:
    void open(const QString& pathname, FailureHandler onFailure) override;
};

} // namespace tallyburn
