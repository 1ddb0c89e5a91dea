/*
 * Builds the settings keys for a window's place and checks a stored coordinate against the screen.
 */
#include "common/WindowPlacement.h"

namespace tallyburn {

WindowPlacementKeys WindowPlacement::keysFor(const QString& windowName)
{
    return {windowName + QStringLiteral("Left"), windowName + QStringLiteral("Top"),
            windowName + QStringLiteral("Width"), windowName + QStringLiteral("Height"),
            windowName + QStringLiteral("WindowState")};
}

int WindowPlacement::clampToScreen(int stored, int screenExtent)
{
    // With an extent of 1920, 1800 is kept and 1900 becomes 0.
    if (stored < 0 || stored > 0.95 * screenExtent)
        return 0;
    return stored;
}

} // namespace tallyburn
