#pragma once

#include "links/TransceiverReadout.h"

#include <QObject>

namespace tallyburn {

// The transceiver-control link as the main window sees it: the radio's latest frequency
// and mode, and whether the link is up. The Freq, Telnet and Local buttons only make sense
// while it is, so they follow linkUp through changed().
class TransceiverLink : public QObject, public TransceiverReadout {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isLinkUp() const = 0;

Q_SIGNALS:
    // The link went up or down, or the radio reported another frequency or mode.
    void changed();
};

} // namespace tallyburn
