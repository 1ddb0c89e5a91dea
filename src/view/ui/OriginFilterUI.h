#pragma once

#include "view/ui/FilterWindow.h"

namespace tallyburn {

// The origin filter window: a box per spotter's area, "?" last, and None and All. Its border
// is fixed and it has no maximise button.
class OriginFilterUI final : public FilterWindow {
    Q_OBJECT
public:
    OriginFilterUI(FilterState& state, SettingsStore& settings, QWidget* parent = nullptr);

    bool ignoreOriginCheck() const { return ignoreClicks(); }
    void setIgnoreOriginCheck(bool ignore) { setIgnoreClicks(ignore); }
};

} // namespace tallyburn
