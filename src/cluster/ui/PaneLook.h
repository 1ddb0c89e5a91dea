#pragma once

#include "cluster/panes/PaneStyle.h"

#include <QColor>
#include <QFont>

namespace tallyburn {

// Stored colours are red + 256 × green + 65536 × blue.
QColor colorFromStored(int stored);

// The font a stored font names. "MS Sans Serif", the suite's old default, and an empty name
// become the desktop's own sans-serif font.
QFont fontFromSpec(const PaneFontSpec& wanted);

} // namespace tallyburn
