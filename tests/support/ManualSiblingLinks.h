#pragma once

#include "links/SiblingLinks.h"

#include <QList>
#include <QStringList>

#include <array>

namespace tallyburn::test {

// Sibling links set by hand: a test brings links up and down and turns the radio's dial,
// then reads what the program asked of its siblings. Every request is written down as it
// was asked, whatever the state of its link: dropping a request over a link that is down is
// the real links' business, and the tests check what the callers ask.
class ManualSiblingLinks final : public SiblingLinks {
    Q_OBJECT
public:
    using SiblingLinks::SiblingLinks;

    // "freqmode <frequency>|<mode>", "newcallsign <callsign>", "getqslinfo <callsign>" and
    // "lookup <callsign>", in the order asked.
    QStringList sent;
    // Each "plotfullcall": prefix, band, mode, origin, callsign, frequency, time, index.
    QList<QStringList> plotFullCalls;
    // Each link a user of it marked down, in order.
    QList<Sibling> markedDown;

    // linkChanged when the state changes.
    void setLinkUp(Sibling sibling, bool up);
    // The radio's frequency and mode; they read empty while the transceiver link is down.
    void setReadout(const QString& frequencyText, const QString& modeText);

    bool isLinkUp(Sibling sibling) const override { return m_up[size_t(sibling)]; }
    void markLinkDown(Sibling sibling) override;
    QString transceiverFrequencyText() const override;
    QString transceiverModeText() const override;
    void sendTransceiverFreqMode(const QString& frequencyText, const QString& mode) override;
    void sendNewCallsign(const QString& callsign) override;
    void sendGetQslInfo(const QString& callsign) override;
    void sendLookup(const QString& callsign) override;
    void sendPlotFullCall(const QString& prefix, const QString& band, const QString& mode,
                          const QString& origin, const QString& callsign, const QString& frequency,
                          const QString& time, const QString& index) override;

private:
    std::array<bool, SiblingCount> m_up{};
    QString m_frequency;
    QString m_mode;
};

} // namespace tallyburn::test
