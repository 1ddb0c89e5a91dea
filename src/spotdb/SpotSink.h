#pragma once

#include "spotdb/SpotRequest.h"

namespace tallyburn {

// Where the queue drains to. One drain pass is framed by beginDrain()/endDrain(), so the
// recorder can keep the whole pass in one transaction.
class SpotSink {
public:
    virtual ~SpotSink() = default;
    virtual void beginDrain() {}
    virtual void recordSpot(const SpotRequest& request) = 0;
    virtual void endDrain() {}
};

} // namespace tallyburn
