#pragma once

#include <QString>

class QWidget;

namespace tallyburn {

class SettingsStore;

// A window's place in section "Windows", under its settings name followed by Left, Top,
// Width, Height and WindowState (0 normal, 1 minimised, 2 maximised). The normal-state
// place is what is kept, so a window closed maximised comes back maximised over the place
// it had before.
//
// The settings name is given by the caller, not taken from the object name: the keys are
// part of the settings file (e.g. "SpotDatabaseUILeft") and must not follow a renamed class
// or object.
class WindowPositionStore {
public:
    // A left or top beyond 95 % of the screen (a monitor that went away) becomes 0.
    static void restore(QWidget& window, const QString& settingsName, const SettingsStore& settings,
                        bool resizable = true);
    static void save(const QWidget& window, const QString& settingsName, SettingsStore& settings);
};

} // namespace tallyburn
