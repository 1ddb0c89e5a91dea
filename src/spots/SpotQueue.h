#pragma once

#include "spots/SpotRequest.h"

#include <QObject>
#include <QTimer>

#include <array>

namespace tallyburn {

// Where the queue drains to. One drain pass is framed by beginDrain()/endDrain(), so the
// recorder can keep the whole pass in one transaction.
class SpotSink {
public:
    virtual ~SpotSink() = default;
    // False while the sink cannot take a pass (the store is in a maintenance action): the
    // queue keeps its requests and tries again at its next tick, so none is lost.
    virtual bool canDrain() const { return true; }
    virtual void beginDrain() {}
    virtual void recordSpot(const SpotRequest& request) = 0;
    virtual void endDrain() {}
};

class ErrorLog;
class LocaleInfo;
class SpotSink;

// The ring of 256 requests between the spot sources and the recorder. Sources enqueue at any
// time; a 1 ms single-shot timer drains the ring in enqueue order.
//
// A source that reads from a network never drops a spot for want of room: it asks hasRoom()
// before it takes the next line, leaves the rest unread while the ring is full (the kernel's
// TCP window then holds the sender back) and goes on at roomAvailable(), which each drain
// pass that freed slots emits. So a burst is recorded in passes of at most a ring's worth,
// each one transaction, in the order it arrived. A request enqueued into a full ring all the
// same (a source that cannot wait) is dropped and logged.
class SpotQueue : public QObject {
    Q_OBJECT
public:
    static constexpr int SlotCount = 256;
    static constexpr int DrainDelayMs = 1;
    // How soon a pass the sink refused is tried again.
    static constexpr int RefusedRetryMs = 100;

    explicit SpotQueue(ErrorLog& log, QObject* parent = nullptr);

    void setSink(SpotSink* sink) { m_sink = sink; }

    void enqueueSpot(const SpotRequest& request);
    void enqueueSpot(const QString& callsign, const QString& frequency, const QString& time,
                     const QString& date, const QString& spotter, const QString& network, const QString& band,
                     const QString& mode, const QString& origin, const QString& notes);
    // The intake of the network sources (cluster nodes, IRC): a request that is no spot
    // (networkSpotFault) is refused with a log line, the rest enqueued. Local notes keep
    // enqueueSpot, whose frequency may well be 0 with no radio linked.
    void enqueueNetworkSpot(const SpotRequest& request, const LocaleInfo& locale);
    // Empties the ring; requests waiting in it are lost.
    void resetSpotQueue();
    // The timer's action: records every waiting request, oldest first.
    void dequeueSpots();

    // Room for one more request now.
    bool hasRoom() const { return !m_slots[m_writeIndex].used; }
    bool isBusy() const { return m_busy; }
    int waitingCount() const;
    const QTimer& dequeueTimer() const { return m_timer; }

    // A pass that runs longer than this hands the rest to the next timer tick, so a burst
    // never holds the user-interface thread for long.
    void setPassBudgetMs(int ms) { m_passBudgetMs = ms; }

Q_SIGNALS:
    // Slots were freed (a drain pass ended, or the ring was emptied): a source that stopped
    // for want of room goes on.
    void roomAvailable();
    // A request found the ring full and was dropped (and logged).
    void spotDropped();

private:
    struct Slot {
        bool used = false;
        SpotRequest request;
    };

    ErrorLog& m_log;
    SpotSink* m_sink = nullptr;
    std::array<Slot, SlotCount> m_slots;
    int m_writeIndex = 0;
    int m_readIndex = 0;
    bool m_busy = false;
    int m_passBudgetMs = 25;
    QTimer m_timer;
};

} // namespace tallyburn
