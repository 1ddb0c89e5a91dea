#pragma once

#include <QString>

class QWidget;

namespace tallyburn {

class SettingsStore;

// RestoreWindowPosition and SaveWindowPosition for the small windows: the top-left corner
// in section "Windows" under the window's name. A stored corner that would put the window
// out of sight (a monitor went away) brings it back to the screen's edge instead.
class WindowPositions {
public:
    static void restore(QWidget& window, SettingsStore& settings, const QString& windowName);
    static void save(const QWidget& window, SettingsStore& settings, const QString& windowName);
};

} // namespace tallyburn
