#pragma once

#include "cluster/panes/PaneStyle.h"

#include <QFont>

namespace tallyburn {

// The font a stored font names. "MS Sans Serif", the suite's old default, and an empty name
// become the desktop's own sans-serif font.
QFont fontFromSpec(const PaneFontSpec& wanted);

} // namespace tallyburn
