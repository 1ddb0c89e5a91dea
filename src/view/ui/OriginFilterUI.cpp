/*
 * Gives the shared filter window its Origin kind; with CustomizeWindowHint the title bar gets just
 * the listed parts, so maximise is left out.
 */
#include "view/ui/OriginFilterUI.h"

namespace tallyburn {

OriginFilterUI::OriginFilterUI(FilterState& state, SettingsStore& settings, QWidget* parent)
    : FilterWindow(FilterKind::Origin, state, settings, QStringLiteral("OriginFilterUI"),
                   Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint,
                   parent)
{
}

} // namespace tallyburn
