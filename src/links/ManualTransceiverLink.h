#pragma once

#include "links/TransceiverLink.h"

namespace tallyburn {

// A transceiver link whose values are set by hand: tests drive it, and a run uses it (down)
// until the sibling links take its place.
class ManualTransceiverLink final : public TransceiverLink {
    Q_OBJECT
public:
    using TransceiverLink::TransceiverLink;

    QString frequencyText() const override { return m_linkUp ? m_frequency : QString(); }
    QString modeText() const override { return m_linkUp ? m_mode : QString(); }
    bool isLinkUp() const override { return m_linkUp; }

    void setReadout(const QString& frequencyText, const QString& modeText);
    void setLinkUp(bool up);

private:
    QString m_frequency;
    QString m_mode;
    bool m_linkUp = false;
};

} // namespace tallyburn
