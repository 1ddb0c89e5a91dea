#pragma once

#include "spots/SpotRequest.h"

namespace tallyburn {

// Where the queue drains to. One drain pass is framed by beginDrain()/endDrain(), so the
// recorder can keep the whole pass in one transaction.
class SpotSink {
public:
    virtual ~SpotSink() = default;
    // False while the sink cannot take a pass (the store is in a maintenance action): the
    // queue keeps its requests and tries again at its next tick, so none is lost.
    virtual bool canDrain() const { return true; }
    virtual void beginDrain() {}
    virtual void recordSpot(const SpotRequest& request) = 0;
    virtual void endDrain() {}
};

} // namespace tallyburn
