#pragma once

#include <QString>

namespace tallyburn {

// What the cluster panes ask of the sibling programs: tune the transceiver, look a station
// up, hand the logger a new callsign. The sibling links implement it; until they exist the
// panes use NoSiblingRequests.
class SiblingRequests {
public:
    virtual ~SiblingRequests() = default;
    // frequency in kHz as the line wrote it; mode as the band plan names it ("USB", "CW").
    virtual void sendTransceiverFreqMode(const QString& frequency, const QString& mode) = 0;
    virtual void sendLookup(const QString& callsign) = 0;
    virtual void sendNewCallsign(const QString& callsign) = 0;
    // sibling: 0 transceiver control, 1 logger, 2 QSL route, 3 prefix display.
    virtual bool isSiblingConnected(int sibling) const = 0;
};

// No sibling is reachable: every request is dropped.
class NoSiblingRequests final : public SiblingRequests {
public:
    void sendTransceiverFreqMode(const QString&, const QString&) override {}
    void sendLookup(const QString&) override {}
    void sendNewCallsign(const QString&) override {}
    bool isSiblingConnected(int) const override { return false; }
};

} // namespace tallyburn
