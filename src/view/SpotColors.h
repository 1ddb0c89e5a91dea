#pragma once

#include "common/RgbColor.h"

#include <QObject>

#include <array>

namespace tallyburn {

class SettingsStore;

// The three need colours of the grid (Unneeded, Unconfirmed, Unworked DX), kept in
// PaneColor0..2 of section "Spot". The configuration window sets them; the grid repaints on
// changed().
class SpotColors : public QObject {
    Q_OBJECT
public:
    static constexpr int LevelCount = 3;

    explicit SpotColors(SettingsStore& settings, QObject* parent = nullptr);

    // From the settings, or the defaults where a value is missing or no colour.
    void loadSpotColors();
    void saveSpotColors();
    void setSpotColor(int level, const RgbColor& color);
    void resetSpotColors();
    RgbColor spotColor(int level) const;
    const std::array<RgbColor, LevelCount>& colors() const { return m_colors; }

    static RgbColor defaultColor(int level);

Q_SIGNALS:
    void changed();

private:
    SettingsStore& m_settings;
    std::array<RgbColor, LevelCount> m_colors;
};

} // namespace tallyburn
