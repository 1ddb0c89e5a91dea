#pragma once

#include <QString>

namespace tallyburn {

// The radio's latest frequency (kHz text) and mode as the transceiver-control link last
// reported them; empty when no link is up.
class TransceiverReadout {
public:
    virtual ~TransceiverReadout() = default;
    virtual QString frequencyText() const = 0;
    virtual QString modeText() const = 0;
};

} // namespace tallyburn
