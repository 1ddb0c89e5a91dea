/*
 * Gives the shared filter window its Mode kind, its name and plain window flags.
 */
#include "view/ui/ModeFilterUI.h"

namespace tallyburn {

ModeFilterUI::ModeFilterUI(FilterState& state, SettingsStore& settings, QWidget* parent)
    : FilterWindow(FilterKind::Mode, state, settings, QStringLiteral("ModeFilterUI"), Qt::Window, parent)
{
}

} // namespace tallyburn
