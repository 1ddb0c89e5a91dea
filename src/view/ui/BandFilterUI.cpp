/*
 * Configures the shared FilterWindow for bands; with Qt::CustomizeWindowHint only the title bar
 * parts listed here are asked for, and maximise is not among them.
 */
#include "view/ui/BandFilterUI.h"

namespace tallyburn {

BandFilterUI::BandFilterUI(FilterState& state, SettingsStore& settings, QWidget* parent)
    : FilterWindow(FilterKind::Band, state, settings, QStringLiteral("BandFilterUI"),
                   Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint,
                   parent)
{
}

} // namespace tallyburn
