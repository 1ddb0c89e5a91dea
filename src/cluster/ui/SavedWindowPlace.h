#pragma once

#include "config/SettingsKeys.h"

#include <QObject>
#include <QPoint>
#include <QSize>

#include <functional>

class QWidget;

namespace tallyburn {

class SettingsStore;

// Where a terminal window stands between runs: its state ("WindowState") and its normal
// place ("Left", "Top", "Height", "Width") under the keys `settingOf` names for each. The
// window's moves and resizes are followed (an event filter on it), so that one saved maximised
// or minimised comes back to its normal place when restored.
class SavedWindowPlace : public QObject {
public:
    using SettingOf = std::function<Setting(const QString& what)>;

    SavedWindowPlace(QWidget& window, SettingsStore& settings, SettingOf settingOf);

    // Shows the window at its saved size and place, in its saved state.
    void show();
    // At shutdown: the state, then the normal place; nothing for a window never shown.
    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rememberNormalPlace();

    QWidget& m_window;
    SettingsStore& m_settings;
    SettingOf m_settingOf;
    QPoint m_normalPos;
    QSize m_normalSize;
    bool m_placed = false;
};

} // namespace tallyburn
