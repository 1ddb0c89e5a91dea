#pragma once

#include "view/ui/FilterWindow.h"

namespace tallyburn {

// The band filter window: a box per band, "?" last, and the group buttons from None to All.
// Its border is fixed and it has no maximise button.
class BandFilterUI final : public FilterWindow {
    Q_OBJECT
public:
    BandFilterUI(FilterState& state, SettingsStore& settings, QWidget* parent = nullptr);

    bool ignoreSpotCheck() const { return ignoreClicks(); }
    void setIgnoreSpotCheck(bool ignore) { setIgnoreClicks(ignore); }
};

} // namespace tallyburn
