#pragma once

#include "links/SiblingLinks.h"

namespace tallyburn {

// No sibling is reachable: every link stays down, the radio reads nothing, every send is
// dropped. The program runs on it until it speaks to its siblings.
class NoSiblingLinks final : public SiblingLinks {
    Q_OBJECT
public:
    using SiblingLinks::SiblingLinks;

    bool isLinkUp(Sibling) const override { return false; }
    void markLinkDown(Sibling) override {}
    QString transceiverFrequencyText() const override { return {}; }
    QString transceiverModeText() const override { return {}; }
    void sendTransceiverFreqMode(const QString&, const QString&) override {}
    void sendNewCallsign(const QString&) override {}
    void sendGetQslInfo(const QString&) override {}
    void sendLookup(const QString&) override {}
    void sendPlotFullCall(const QString&, const QString&, const QString&, const QString&, const QString&,
                          const QString&, const QString&, const QString&) override
    {
    }
};

} // namespace tallyburn
