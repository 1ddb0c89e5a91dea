#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace tallyburn {

class SettingsStore;

// One Telnet cluster slot as the configuration holds it.
struct ClusterRow {
    QString hostName;
    std::optional<int> hostPort; // as typed: no number, or one the connection may still refuse
    QString hostCaption;
    QString userName;
    QString password; // a credential: stored protected, never logged or shown
    QString hostCmd;
    bool enabled = false;
    bool autoConnect = false;
};

struct IrcFields {
    QString hostName;
    QString channel;
    QString hostCaption;
    QString userName;
    QString firstName;
    QString password; // a credential like the cluster passwords
    bool enabled = true;
    bool autoConnect = false;
    // Nicks of the bots whose channel lines are spots, and the bot callsign whose first four
    // characters mark one under a numbered nick (empty: none).
    QStringList botNicks{QStringLiteral("DXS"), QStringLiteral("DXL"), QStringLiteral("DDX")};
    QString botCallsign;
    // Over TLS with the server's certificate verified (port 6697 unless the host names one).
    bool useTls = false;
};

// Where the radio is read and tuned: nowhere, the suite's transceiver program, or Hamlib's
// rigctld at rigctldHost (which may name its own port, "host:port") and rigctldPort.
struct TransceiverFields {
    enum class Source { None, Sibling, Rigctld };
    Source source = Source::Sibling;
    QString rigctldHost = QStringLiteral("127.0.0.1");
    int rigctldPort = 4532;

    bool operator==(const TransceiverFields&) const = default;
};

// The live parameters the configuration window edits and every other part reads at the
// moment of use, so that an edit takes effect at its next use. The settings layer turns the
// stored and typed texts into these values (config/SettingValues.h). A number field is
// empty when its text was no number: what that means (a refused spot, an unchanged filter,
// an illegal port) is the reader's to decide and report, so a damaged value keeps failing
// where the operator sees it rather than silently turning into a default.
class ParameterSet : public QObject {
    Q_OBJECT
public:
    explicit ParameterSet(QObject* parent = nullptr);

    QString myCallsign;
    int operatorLocation = 0;                              // OriginArea 1..8, 0 = not chosen
    std::optional<int> spotAgeConstraint = 15;             // minutes
    std::optional<int> spotCombinationTimeConstraint = 60; // minutes
    std::optional<int> spotCombinationFreqConstraint = 2;  // kHz
    std::optional<double> freqFilterRange = 60;            // kHz, either side of the dial
    QString spotDatabasePathname;
    QString browserPathname;
    std::optional<int> webSpotCount = 25;
    std::optional<int> webRefreshInterval = 300; // seconds
    std::optional<int> webServerPort = 8080;     // 80 needs privilege here
    std::array<ClusterRow, 4> clusters;
    int outgoingSpots = 0;
    bool wcyPropagation = false; // WCY bulletins update SFI, A and K like WWV ones
    IrcFields irc;
    TransceiverFields transceiver;
    bool showTooltips = true;
    bool showSlashedZero = false;
    bool testEnable = false;

    // "?" when the location is 0 (or out of range), else its label "NA-E" ... "OC".
    QString operatorLocationName() const;
    int operatorLocationIndex() const { return operatorLocation; }

    // Tells readers and windows that fields changed (the configuration window edits them).
    void notifyChanged() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};

} // namespace tallyburn
