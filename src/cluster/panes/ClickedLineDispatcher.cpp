/*
 * Turns a decided click into calls on the node or the sibling links. A message line goes to the
 * node alone. Listing and spot lines share one path: the callsign is announced, frequency and mode
 * are sent, and the callsign is handed on last.
 */
#include "cluster/panes/ClickedLineDispatcher.h"

#include "cluster/parsing/BandModeTable.h"
#include "links/SiblingLinks.h"

namespace tallyburn {

ClickedLineDispatcher::ClickedLineDispatcher(const BandModeTable& bands, SiblingLinks& siblings,
                                             QObject* parent)
    : QObject(parent), m_bands(bands), m_siblings(siblings)
{
}

void ClickedLineDispatcher::perform(const ClickedLineAction& action, const SendToNode& sendToNode)
{
    using Kind = ClickedLineAction::Kind;
    switch (action.kind) {
    case Kind::Nothing:
        return;
    case Kind::ReadMessage:
        // Calling an empty std::function would throw.
        if (sendToNode)
            sendToNode(action.command);
        return;
    case Kind::Listing:
    case Kind::Spot:
        break;
    }
    // Node frequencies are written with a point whatever the operator's locale.
    bool ok = false;
    const double kHz = action.frequency.toDouble(&ok);
    // Text that is no number only leaves the mode empty; the frequency is still sent as written.
    const QString mode = ok ? m_bands.modeOfFrequency(kHz) : QString();
    Q_EMIT callsignSelected(action.callsign);
    m_siblings.sendTransceiverFreqMode(action.frequency, mode);
    if (action.kind == Kind::Spot && m_siblings.isLinkUp(SiblingLinks::Sibling::Logger))
        m_siblings.sendNewCallsign(action.callsign);
    else
        m_siblings.sendLookup(action.callsign);
}

} // namespace tallyburn
