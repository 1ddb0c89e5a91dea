#pragma once

#include <QString>

class QWidget;

namespace tallyburn {

class SettingsStore;

// RestoreWindowPosition and SaveWindowPosition: a window's place in section "Windows",
// under its object name followed by Left, Top, Width, Height and WindowState (0 normal,
// 1 minimised, 2 maximised). The normal-state place is what is kept, so a window closed
// maximised comes back maximised over the place it had before.
class WindowPositionStore {
public:
    // A left or top beyond 95 % of the screen (a monitor that went away) becomes 0.
    static void restore(QWidget& window, const SettingsStore& settings, bool resizable = true);
    static void save(const QWidget& window, SettingsStore& settings);
};

} // namespace tallyburn
