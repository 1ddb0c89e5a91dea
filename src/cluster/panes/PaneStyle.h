#pragma once

#include "cluster/parsing/ClusterLineParser.h"
#include "common/RgbColor.h"

#include <QString>

#include <array>

namespace tallyburn {

class SettingsStore;

// A font as the "Display" section stores it; the windows map the name to a font here.
struct PaneFontSpec {
    QString name;
    int pointSize = 10;
    bool bold = false;
    bool italic = false;
};

// The colours and fonts all four cluster windows share.
struct PaneStyle {
    static constexpr int kRoleCount = 6;

    std::array<RgbColor, kRoleCount> roleColors{};
    PaneFontSpec paneFont;
    PaneFontSpec keyboardFont;
    RgbColor keyboardColor{0, 0, 255};               // blue
    RgbColor keyboardBackgroundColor{255, 255, 255}; // white

    RgbColor colorOf(PaneColorRole role) const;

    // An unreadable value is its default, so a damaged file still gives readable panes.
    static PaneStyle load(const SettingsStore& store);
    // Writes what load() reads, so that a change made in the configuration survives a restart.
    void save(SettingsStore& store) const;
    static RgbColor defaultRoleColor(int role);
};

} // namespace tallyburn
