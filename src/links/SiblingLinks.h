#pragma once

#include <QObject>
#include <QString>

namespace tallyburn {

// This program's links to the other programs of the suite, as everyone here sees them: the
// main window (tune the radio, show a station, the Freq, Telnet and Local buttons, the
// caption's codes), the cluster panes (tune, look up, hand the logger a callsign), the
// recorder ("plotfullcall" after every recorded change), the local note (the radio's
// frequency and mode) and the DXCC resolver (a failed lookup marks the prefix display down).
//
// One object owns the link flags and the radio's latest readout for the whole run. Each
// send goes out only while its link is up and is dropped otherwise; a send that fails marks
// its link down, and the links then retry on their own. Nobody is told about a dropped or
// failed send. Everything runs on the thread of the event loop.
class SiblingLinks : public QObject {
    Q_OBJECT
public:
    // The programs of the suite, numbered as their commands number the sender ("001..." comes
    // from the logger).
    enum class Sibling {
        TransceiverControl = 0,
        Logger = 1,
        QslRoute = 2,
        PrefixDisplay = 3,
        // This program itself: a sender number only, never linked.
        ThisProgram = 4,
    };
    Q_ENUM(Sibling)
    static constexpr int SiblingCount = 5;

    using QObject::QObject;

    // The short code the main caption lists a linked sibling by: "TLV", "BRM", "KSV", "ORL", "TBN".
    static QString code(Sibling sibling);
    // The codes of the linked siblings in the order of their numbers, joined by ",";
    // empty while none is linked.
    QString linkedCodes() const;

    virtual bool isLinkUp(Sibling sibling) const = 0;
    // A user of a link found it broken (a local prefix lookup that fails marks the prefix
    // display down): the link counts as down, and its retry rule applies.
    virtual void markLinkDown(Sibling sibling) = 0;

    // The radio's latest frequency (kHz, as the transceiver program writes it) and mode
    // ("CW", "USB"); both empty while the transceiver link is down.
    virtual QString transceiverFrequencyText() const = 0;
    virtual QString transceiverModeText() const = 0;

    // Tunes the radio. frequencyText in kHz as the caller shows it; mode as the band plan
    // names it ("USB", "CW").
    virtual void sendTransceiverFreqMode(const QString& frequencyText, const QString& mode) = 0;
    // Hands the logger a callsign to log. The caller checks isLinkUp(Sibling::Logger) first
    // and asks the other siblings instead when it is down.
    virtual void sendNewCallsign(const QString& callsign) = 0;
    // Asks the QSL-route program what it knows about the station.
    virtual void sendGetQslInfo(const QString& callsign) = 0;
    // Shows the station in the prefix-display program.
    virtual void sendLookup(const QString& callsign) = 0;
    // Tells the prefix-display program about a new or combined entry: time is the UTC time
    // of recording as text, index the entry's Index as text.
    virtual void sendPlotFullCall(const QString& prefix, const QString& band, const QString& mode,
                                  const QString& origin, const QString& callsign, const QString& frequency,
                                  const QString& time, const QString& index) = 0;

Q_SIGNALS:
    // A link went up or down. The Freq, Telnet and Local buttons follow the transceiver's.
    void linkChanged(tallyburn::SiblingLinks::Sibling sibling, bool up);
    // The radio reported another frequency or mode.
    void transceiverReadoutChanged();
    // The prefix-display program announced its own prefix for the station it shows.
    void spotPrefixAnnounced(const QString& prefix);
};

} // namespace tallyburn
