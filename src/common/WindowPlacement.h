#pragma once

#include <QString>

namespace tallyburn {

// Where windows keep their place between runs: section "Windows" of the settings store,
// keys made of the window's name followed by the field name.
struct WindowPlacementKeys {
    QString left;
    QString top;
    QString width;
    QString height;
    QString windowState;
};

class WindowPlacement {
public:
    static QString section() { return QStringLiteral("Windows"); }
    static WindowPlacementKeys keysFor(const QString& windowName);

    // A stored left (or top) that is negative or beyond 0.95 of the screen width (or
    // height) would put the window out of sight, e.g. after a monitor went away: 0 instead.
    static int clampToScreen(int stored, int screenExtent);
};

} // namespace tallyburn
