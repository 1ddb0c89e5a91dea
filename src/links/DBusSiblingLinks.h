#pragma once

#include "links/SiblingLinks.h"

#include <QDBusConnection>
#include <QList>
#include <QTimer>

#include <array>

class QDBusMessage;
class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

namespace tallyburn {

class RigctldTransceiver;

// The sibling links over the session bus (docs/sibling-links.md). Opening a sibling's links
// asks each of its items once, without waiting: the link is up when every answer came back,
// down when one failed, and from then on ItemChanged keeps the radio's frequency and mode
// and the prefix display's prefix current. A sibling's bus name losing its owner closes its
// links at once; nothing is polled. A link that goes down is tried again once after 5 s; after
// that it waits for the sibling's "start" (connectSibling).
class DBusSiblingLinks final : public SiblingLinks {
    Q_OBJECT
public:
    static constexpr int RetryIntervalMs = 5000;

    // Where the radio's frequency and mode come from, and where tuning goes: nowhere, the
    // suite's transceiver program, or Hamlib's rigctld.
    enum class TransceiverSource { None, Sibling, Rigctld };
    Q_ENUM(TransceiverSource)

    explicit DBusSiblingLinks(QDBusConnection bus, QObject* parent = nullptr);
    ~DBusSiblingLinks() override;

    // At start-up: every link down, then the transceiver, the prefix display, the logger and
    // the QSL-route program are asked in that order.
    void initialize();
    // Opens the links of one sibling again (also when it announces its start); the answer
    // comes later through linkChanged. This program's own number and others do nothing.
    void connectSibling(Sibling sibling);
    // With rigctld the transceiver link is the rigctld connection's (rig, which the caller
    // owns, starts and stops; it must stay alive until another source is set); the suite's
    // transceiver program is then not asked. May change at any time: the link of the old
    // source is let go, linkChanged and transceiverReadoutChanged tell of the new one's state,
    // and after initialize() the transceiver program, when chosen, is asked at once.
    void setTransceiverSource(TransceiverSource source, RigctldTransceiver* rig = nullptr);

    bool isLinkUp(Sibling sibling) const override;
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

private Q_SLOTS:
    // One slot per (bus name, topic) that carries a value, as a D-Bus signal does not say
    // which well-known name sent it.
    void onTransceiverUiItem(const QString& item, const QString& value);
    void onTransceiverServerItem(const QString& item, const QString& value);
    void onPrefixDisplayItem(const QString& item, const QString& value);

private:
    enum class Role { Frequency, Mode, SpotPrefix, Commands };
    struct Link {
        QString application;
        QString topic;
        QString item;
        Role role;
    };
    struct State {
        bool connected = false;
        bool retrying = false;
        bool retryPending = false;
        // Counts the attempts to open the links, so that answers to an older attempt are
        // dropped.
        int attempt = 0;
        int answersMissing = 0;
    };

    static QList<Link> linksOf(Sibling sibling);
    static QString applicationOf(Sibling sibling);
    void onRequestAnswered(Sibling sibling, int attempt, const Link& link, QDBusPendingCallWatcher* watcher);
    void setServerConnect(Sibling sibling, bool up);
    void onRetryTimer();
    void setValue(Role role, const QString& value);
    // Runs a command on the sibling's command channel; a failed call marks the link down
    // when markDownOnFailure says so.
    void execute(Sibling sibling, const QString& command, bool markDownOnFailure);

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_watcher;
    QTimer m_retryTimer;
    std::array<State, SiblingCount> m_states{};
    QString m_frequency;
    QString m_mode;
    TransceiverSource m_source = TransceiverSource::Sibling;
    RigctldTransceiver* m_rig = nullptr;
    bool m_initialized = false;
};

} // namespace tallyburn
