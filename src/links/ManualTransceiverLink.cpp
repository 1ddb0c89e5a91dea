/*
 * Holds a readout and link state set by hand, emitting changed() for listeners.
 */
#include "links/ManualTransceiverLink.h"

namespace tallyburn {

// Emits even for equal values, unlike setLinkUp.
void ManualTransceiverLink::setReadout(const QString& frequencyText, const QString& modeText)
{
    m_frequency = frequencyText;
    m_mode = modeText;
    Q_EMIT changed();
}

void ManualTransceiverLink::setLinkUp(bool up)
{
    if (m_linkUp == up)
        return;
    m_linkUp = up;
    Q_EMIT changed();
}

} // namespace tallyburn
