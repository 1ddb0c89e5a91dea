#pragma once

#include "config/SettingsKeys.h"

#include <QPoint>
#include <QSize>

#include <functional>

class QWidget;

namespace tallyburn {

class SettingsStore;

// Where a terminal window stands between runs: its state ("WindowState") and its normal
// place ("Left", "Top", "Height", "Width") under the keys `settingOf` names for each. The
// window reports its moves and resizes, so that one saved maximised or minimised comes back
// to its normal place when restored.
class SavedWindowPlace {
public:
    using SettingOf = std::function<Setting(const QString& what)>;

    SavedWindowPlace(QWidget& window, SettingsStore& settings, SettingOf settingOf);

    // Shows the window at its saved size and place, in its saved state.
    void show();
    // At shutdown: the state, then the normal place; nothing for a window never shown.
    void save();
    // The window moved or was resized.
    void rememberNormalPlace();

private:
    QWidget& m_window;
    SettingsStore& m_settings;
    SettingOf m_settingOf;
    QPoint m_normalPos;
    QSize m_normalSize;
    bool m_placed = false;
};

} // namespace tallyburn
