#pragma once

#include <QString>

namespace tallyburn {

// What the main window asks of the sibling programs when the operator picks an entry: tune
// the radio, and show the station in the logger or else in the prefix-display and
// QSL-route programs. Each request goes out only while its link is up; the sibling-link
// object implements it, and until it exists nothing is sent.
class StationRequests {
public:
    virtual ~StationRequests() = default;
    virtual bool isLoggingLinkUp() const { return false; }
    virtual void sendTransceiverFreqMode(const QString& frequencyText, const QString& mode)
    {
        Q_UNUSED(frequencyText) Q_UNUSED(mode)
    }
    virtual void sendNewCallsign(const QString& callsign) { Q_UNUSED(callsign) }
    virtual void sendLookup(const QString& callsign) { Q_UNUSED(callsign) }
    virtual void sendGetQslInfo(const QString& callsign) { Q_UNUSED(callsign) }
};

} // namespace tallyburn
