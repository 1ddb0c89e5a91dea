/*
 * Keeps the states of the spot sources, a count of reports per second and two warning facts, and
 * signals when they change. Store notices reach noteReport() directly or through isNewReport() and
 * land in a ring of one-second buckets, of which reportsLastMinute() sums those still in the
 * window. Source and warning changes are signalled at once, while counts wait for the next tick().
 */
#include "view/SourceStatus.h"

#include "common/Clock.h"

namespace tallyburn {

namespace {

// The fields an award update rewrites: a change of these alone is no report of the station.
bool isAwardField(SpotField field)
{
    switch (field) {
    case SpotField::BandWorked:
    case SpotField::ModeWorked:
    case SpotField::BandProgress:
    case SpotField::ModeProgress:
    case SpotField::BandSought:
    case SpotField::ModeSought:
    case SpotField::CountryProgress:
    case SpotField::CountryWorked:
        return true;
    default:
        return false;
    }
}

} // namespace

SourceStatus::SourceStatus(const Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

void SourceStatus::setSource(int index, const SourceState& state)
{
    if (index < 0 || index >= kSourceCount || m_sources[size_t(index)] == state)
        return;
    m_sources[size_t(index)] = state;
    Q_EMIT sourceChanged(index);
}

SourceStatus::SourceState SourceStatus::source(int index) const
{
    if (index < 0 || index >= kSourceCount)
        return {};
    return m_sources[size_t(index)];
}

int SourceStatus::reportsLastMinute() const
{
    const qint64 now = m_clock.utcNow().toSecsSinceEpoch();
    int reports = 0;
    // At second 100 the buckets of seconds 41 to 100 count and that of 40 does not. Expired
    // buckets are skipped here rather than cleared when they run out.
    for (const Bucket& bucket : m_buckets)
        if (bucket.second > now - kRateWindowSeconds && bucket.second <= now)
            reports += bucket.reports;
    return reports;
}

bool SourceStatus::isNewReport(const SpotRecord& before, const SpotRecord& after)
{
    for (int i = 0; i < SpotFieldCount; ++i) {
        const auto field = static_cast<SpotField>(i);
        if (!isAwardField(field) && before.values[size_t(i)] != after.values[size_t(i)])
            return true;
    }
    return false;
}

void SourceStatus::onEntryAdded(const SpotRecord&)
{
    noteReport();
}

void SourceStatus::onEntryChanged(const SpotRecord& before, const SpotRecord& after)
{
    if (isNewReport(before, after))
        noteReport();
}

void SourceStatus::noteReport()
{
    const qint64 now = m_clock.utcNow().toSecsSinceEpoch();
    // A clock set back leaves buckets "in the future"; they fall out of the count and are
    // reused like any other.
    Bucket& bucket =
        m_buckets[size_t(((now % kRateWindowSeconds) + kRateWindowSeconds) % kRateWindowSeconds)];
    // Seconds 65 and 125 share slot 5, so a bucket found with another second is emptied before it
    // counts again.
    if (bucket.second != now)
        bucket = Bucket{now, 0};
    ++bucket.reports;
}

void SourceStatus::setEntryCount(qint64 count)
{
    m_entryCount = count;
}

void SourceStatus::noteSpotDropped()
{
    ++m_droppedSpots;
    Q_EMIT warningChanged();
}

void SourceStatus::noteErrorLogged()
{
    // Later errors change nothing the warning shows, so they send no further signal.
    if (m_errorsLogged)
        return;
    m_errorsLogged = true;
    Q_EMIT warningChanged();
}

void SourceStatus::tick()
{
    // Counted anew at each tick because the number also falls as time passes, without any report
    // coming in.
    const int reports = reportsLastMinute();
    if (reports == m_announcedReports && m_entryCount == m_announcedEntries)
        return;
    m_announcedReports = reports;
    m_announcedEntries = m_entryCount;
    Q_EMIT countsChanged();
}

} // namespace tallyburn
