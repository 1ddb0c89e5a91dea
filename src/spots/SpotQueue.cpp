#include "spots/SpotQueue.h"

#include "common/ErrorLog.h"
#include "spots/SpotTextParsing.h"

#include <QElapsedTimer>

namespace tallyburn {

SpotQueue::SpotQueue(ErrorLog& log, QObject* parent) : QObject(parent), m_log(log)
{
    m_timer.setObjectName(QStringLiteral("spotDequeueTimer"));
    m_timer.setSingleShot(true);
    m_timer.setInterval(DrainDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &SpotQueue::dequeueSpots);
}

void SpotQueue::enqueueSpot(const SpotRequest& request)
{
    Slot& slot = m_slots[m_writeIndex];
    if (slot.used) {
        m_log.logError(0, QStringLiteral("SpotDatabaseModule.EnqueueSpot: queue overflow"),
                       QStringLiteral("all %1 slots are waiting; the spot of %2 is dropped")
                           .arg(SlotCount)
                           .arg(request.callsign.left(20)));
        Q_EMIT spotDropped();
        return;
    }
    slot.request = request;
    slot.used = true;
    m_writeIndex = (m_writeIndex + 1) % SlotCount;
    if (!m_timer.isActive())
        m_timer.start(DrainDelayMs);
}

void SpotQueue::enqueueSpot(const QString& callsign, const QString& frequency, const QString& time,
                            const QString& date, const QString& spotter, const QString& network,
                            const QString& band, const QString& mode, const QString& origin,
                            const QString& notes)
{
    enqueueSpot(SpotRequest{callsign, frequency, time, date, spotter, network, band, mode, origin, notes});
}

void SpotQueue::enqueueNetworkSpot(const SpotRequest& request, const LocaleInfo& locale)
{
    if (const std::optional<QString> fault = networkSpotFault(request, locale)) {
        // The source's name but no value of the spot: repeats from one source fold into
        // one line a minute.
        m_log.logError(0, QStringLiteral("SpotDatabaseModule.EnqueueSpot"),
                       QStringLiteral("a spot from %1 is refused: %2").arg(request.network.left(40), *fault));
        return;
    }
    enqueueSpot(request);
}

void SpotQueue::resetSpotQueue()
{
    for (Slot& slot : m_slots)
        slot = Slot{};
    m_writeIndex = m_readIndex = 0;
    m_busy = false;
    m_timer.setInterval(DrainDelayMs);
    m_timer.stop();
    Q_EMIT roomAvailable();
}

int SpotQueue::waitingCount() const
{
    int n = 0;
    for (const Slot& slot : m_slots)
        n += slot.used ? 1 : 0;
    return n;
}

void SpotQueue::dequeueSpots()
{
    m_timer.stop();
    if (m_busy || !m_sink)
        return;
    if (!m_sink->canDrain()) {
        // Looked at again a little later, not every millisecond: a sink may refuse for some
        // seconds (a database locked at start-up).
        if (m_slots[m_readIndex].used)
            m_timer.start(RefusedRetryMs);
        return;
    }
    m_busy = true;
    QElapsedTimer elapsed;
    elapsed.start();
    m_sink->beginDrain();
    bool freed = false;
    while (m_slots[m_readIndex].used) {
        Slot& slot = m_slots[m_readIndex];
        // The slot stays Used until its request is recorded: an enqueue arriving meanwhile
        // must not overwrite it.
        const SpotRequest request = std::move(slot.request);
        m_sink->recordSpot(request);
        slot.used = false;
        slot.request = SpotRequest{};
        freed = true;
        m_readIndex = (m_readIndex + 1) % SlotCount;
        if (m_slots[m_readIndex].used && elapsed.elapsed() >= m_passBudgetMs) {
            m_timer.start(DrainDelayMs); // the rest in the next pass, after pending events ran
            break;
        }
    }
    m_sink->endDrain();
    m_busy = false;
    // After the pass is committed: what the sources hand on now is the next pass's.
    if (freed)
        Q_EMIT roomAvailable();
}

} // namespace tallyburn
