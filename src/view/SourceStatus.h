#pragma once

#include "spots/SpotRecord.h"

#include <QObject>
#include <QString>

#include <array>

namespace tallyburn {

class Clock;

// What the main window's status bar shows, without widgets: where each spot source stands,
// how many reports were recorded in the last minute, how many entries the spot database
// holds, and whether anything went wrong that the operator should look at in the error log.
// The session feeds it from the cluster slots, the IRC link, the spot store, the queue and
// the error log; the status bar only reads it.
//
// The counts are announced once a clock tick at most (countsChanged), however fast spots
// come in, so a burst costs the status bar one repaint a second. The source states and the
// warning are announced as they change: those change a few times an hour.
class SourceStatus : public QObject {
    Q_OBJECT
public:
    // The four cluster slots (0-3), then the IRC link.
    static constexpr int kClusterSlots = 4;
    static constexpr int kIrcSource = kClusterSlots;
    static constexpr int kSourceCount = kClusterSlots + 1;
    // The length of the sliding count, in seconds.
    static constexpr int kRateWindowSeconds = 60;

    struct SourceState {
        // The caption setting of the slot or of IRC, as typed; may be empty.
        QString caption;
        // A cluster slot that is open, or IRC while it is enabled.
        bool enabled = false;
        // The socket state number 0-9 that the source's window names in its caption.
        int socketState = 0;

        bool operator==(const SourceState&) const = default;
    };

    explicit SourceStatus(const Clock& clock, QObject* parent = nullptr);

    // index 0-3 a cluster slot, kIrcSource the IRC link; another index is ignored.
    void setSource(int index, const SourceState& state);
    SourceState source(int index) const;

    // Reports recorded within the last kRateWindowSeconds seconds of the clock: new entries
    // and reports combined into an entry, but no duplicate (which changes nothing) and no
    // award update (which is no report).
    int reportsLastMinute() const;
    qint64 entryCount() const { return m_entryCount; }
    // Requests the queue had no room for, this run.
    int droppedSpots() const { return m_droppedSpots; }
    // Something was written to the error log this run.
    bool errorsLogged() const { return m_errorsLogged; }
    bool hasWarning() const { return m_droppedSpots > 0 || m_errorsLogged; }

    // Whether a change of an entry is a report of its station rather than a new annotation.
    static bool isNewReport(const SpotRecord& before, const SpotRecord& after);

public Q_SLOTS:
    // The store's committed notices.
    void onEntryAdded(const tallyburn::SpotRecord& record);
    void onEntryChanged(const tallyburn::SpotRecord& before, const tallyburn::SpotRecord& after);
    void setEntryCount(qint64 count);
    void noteSpotDropped();
    void noteErrorLogged();
    // The one-second clock: countsChanged() when a count differs from the last one announced.
    void tick();

Q_SIGNALS:
    void sourceChanged(int index);
    void countsChanged();
    void warningChanged();

private:
    void noteReport();

    const Clock& m_clock;
    std::array<SourceState, kSourceCount> m_sources;
    // One bucket a second of the clock, reused round the ring: memory stays the same at any
    // rate of spots.
    struct Bucket {
        qint64 second = -1;
        int reports = 0;
    };
    std::array<Bucket, kRateWindowSeconds> m_buckets;
    qint64 m_entryCount = 0;
    int m_droppedSpots = 0;
    bool m_errorsLogged = false;
    int m_announcedReports = 0;
    qint64 m_announcedEntries = 0;
};

} // namespace tallyburn
