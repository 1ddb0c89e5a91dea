#pragma once

#include <QObject>
#include <QString>

#include <array>

namespace tallyburn {

class SettingsStore;

// One Telnet cluster slot as the configuration holds it.
struct ClusterRow {
    QString hostName;
    QString hostPort;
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
};

// The live parameters the configuration window edits and every other part reads at the
// moment of use, so that an edit takes effect at its next use. Text fields keep exactly
// the text typed: a numeric field that does not hold a number is the reader's failure to
// report, not this object's.
class ParameterSet : public QObject {
    Q_OBJECT
public:
    explicit ParameterSet(QObject* parent = nullptr);

    QString myCallsign;
    int operatorLocation = 0; // OriginArea 1..8, 0 = not chosen
    QString spotAgeConstraint = QStringLiteral("15");
    QString spotCombinationTimeConstraint = QStringLiteral("60");
    QString spotCombinationFreqConstraint = QStringLiteral("2");
    QString freqFilterRange = QStringLiteral("60");
    QString spotDatabasePathname;
    QString browserPathname;
    QString webSpotCount = QStringLiteral("25");
    QString webRefreshInterval = QStringLiteral("300");
    QString webServerPort = QStringLiteral("80");
    std::array<ClusterRow, 4> clusters;
    int outgoingSpots = 0;
    IrcFields irc;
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
