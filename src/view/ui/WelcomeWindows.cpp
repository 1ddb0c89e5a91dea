#include "view/ui/WelcomeWindows.h"

#include "view/ui/CaptureCallsign.h"
#include "view/ui/CaptureOrigin.h"

namespace tallyburn {

std::optional<QString> WelcomeWindows::captureCallsign()
{
    CaptureCallsign window(m_parent);
    // The window cannot be dismissed without a callsign; only an ending program (the event
    // loop told to quit) comes back without one.
    if (window.exec() != QDialog::Accepted || window.callsign().isEmpty())
        return std::nullopt;
    return window.callsign();
}

int WelcomeWindows::captureOrigin()
{
    CaptureOrigin window(m_parent);
    window.exec();
    return window.location();
}

} // namespace tallyburn
