#pragma once

#include <QtGlobal>

namespace tallyburn {

// The link flags of the sibling programs, as far as the DXCC resolver needs them: a local
// prefix lookup that fails marks the prefix-display link down, whose retry then reconnects
// it. The sibling-link object implements it; until it exists nothing happens.
class SiblingConnections {
public:
    static constexpr int PrefixDisplay = 3; // Orlinde

    virtual ~SiblingConnections() = default;
    virtual void setServerConnect(int index, bool up) { Q_UNUSED(index) Q_UNUSED(up) }
};

} // namespace tallyburn
