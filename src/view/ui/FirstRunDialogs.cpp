#include "view/ui/FirstRunDialogs.h"

#include "view/ui/CallsignDialog.h"
#include "view/ui/OriginDialog.h"

namespace tallyburn {

std::optional<QString> FirstRunDialogs::captureCallsign()
{
    CallsignDialog dialog(m_parent);
    // The dialog cannot be dismissed without a callsign; only an ending program (the event
    // loop told to quit) comes back without one.
    if (dialog.exec() != QDialog::Accepted || dialog.callsign().isEmpty())
        return std::nullopt;
    return dialog.callsign();
}

int FirstRunDialogs::captureOrigin()
{
    OriginDialog dialog(m_parent);
    dialog.exec();
    return dialog.location();
}

} // namespace tallyburn
