/*
 * Holds link states and a radio readout in memory, signals when a test changes them, and logs
 * requests instead of sending them. Setters store before they emit, so a slot that reads back sees
 * the new values.
 */
#include "support/ManualSiblingLinks.h"

namespace tallyburn::test {

void ManualSiblingLinks::setLinkUp(Sibling sibling, bool up)
{
    // Setting the state a link already has emits nothing.
    if (m_up[size_t(sibling)] == up)
        return;
    m_up[size_t(sibling)] = up;
    Q_EMIT linkChanged(sibling, up);
}

void ManualSiblingLinks::setReadout(const QString& frequencyText, const QString& modeText)
{
    m_frequency = frequencyText;
    m_mode = modeText;
    // Goes out once for both texts, even when they are unchanged or the transceiver link is down.
    Q_EMIT transceiverReadoutChanged();
}

void ManualSiblingLinks::markLinkDown(Sibling sibling)
{
    // Logged even if the link was already down, when no linkChanged follows.
    markedDown << sibling;
    setLinkUp(sibling, false);
}

QString ManualSiblingLinks::transceiverFrequencyText() const
{
    // The stored text survives a link loss and reads again once the link is up.
    return isLinkUp(Sibling::TransceiverControl) ? m_frequency : QString();
}

QString ManualSiblingLinks::transceiverModeText() const
{
    return isLinkUp(Sibling::TransceiverControl) ? m_mode : QString();
}

void ManualSiblingLinks::sendTransceiverFreqMode(const QString& frequencyText, const QString& mode)
{
    // For "7010.5" and "CW" the entry is "freqmode 7010.5|CW".
    sent << QStringLiteral("freqmode ") + frequencyText + u'|' + mode;
}

void ManualSiblingLinks::sendNewCallsign(const QString& callsign)
{
    sent << QStringLiteral("newcallsign ") + callsign;
}

void ManualSiblingLinks::sendGetQslInfo(const QString& callsign)
{
    sent << QStringLiteral("getqslinfo ") + callsign;
}

void ManualSiblingLinks::sendLookup(const QString& callsign)
{
    sent << QStringLiteral("lookup ") + callsign;
}

void ManualSiblingLinks::sendPlotFullCall(const QString& prefix, const QString& band, const QString& mode,
                                          const QString& origin, const QString& callsign,
                                          const QString& frequency, const QString& time, const QString& index)
{
    plotFullCalls << QStringList{prefix, band, mode, origin, callsign, frequency, time, index};
}

} // namespace tallyburn::test
