#pragma once

#include "cluster/panes/PaneStyle.h"

#include <QFont>

namespace tallyburn {

// The font a stored font names. "MS Sans Serif", the suite's old default, which does not
// exist here, and an empty name become the desktop's fixed-pitch font.
QFont fontFromSpec(const PaneFontSpec& wanted);

} // namespace tallyburn
