#pragma once

#include "view/ui/FilterWindow.h"

namespace tallyburn {

// The mode filter window: a box per spot mode, "?" last, and None and All.
class ModeFilterUI final : public FilterWindow {
    Q_OBJECT
public:
    ModeFilterUI(FilterState& state, SettingsStore& settings, QWidget* parent = nullptr);

    bool ignoreModeCheck() const { return ignoreClicks(); }
    void setIgnoreModeCheck(bool ignore) { setIgnoreClicks(ignore); }
};

} // namespace tallyburn
