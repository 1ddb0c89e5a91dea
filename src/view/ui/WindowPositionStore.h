#pragma once

#include <QPoint>
#include <QString>

class QWidget;

namespace tallyburn {

class SettingsStore;

// A window's place in section "Windows", under its settings name followed by Left, Top,
// Width, Height and WindowState (0 normal, 1 minimised, 2 maximised). The normal-state
// place is what is kept, so a window closed maximised comes back maximised over the place
// it had before. Left and Top are those of the window's frame (WindowFrame), relative to
// its screen.
//
// The settings name is given by the caller, not taken from the object name: the keys are
// part of the settings file (e.g. "SpotDatabaseUILeft") and must not follow a renamed class
// or object.
class WindowPositionStore {
public:
    // A left or top beyond 95 % of the screen (a monitor that went away) becomes 0, and the
    // whole frame is kept on the screen. A window never saved goes to defaultPlace.
    static void restore(QWidget& window, const QString& settingsName, const SettingsStore& settings,
                        QPoint defaultPlace, bool resizable = true);
    static void save(const QWidget& window, const QString& settingsName, SettingsStore& settings);
};

} // namespace tallyburn
