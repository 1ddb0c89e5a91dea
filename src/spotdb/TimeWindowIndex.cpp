/*
 * Keeps bounds of LastTime minutes per block of rowids and searches them from the highest rowid
 * down. After attach has prepared the queries, stopRowId starts the index on first use, visits the
 * blocks already summarised, then has extendDown read further ones. exactCheck is asked only about
 * blocks whose bounds leave the window. noteWritten keeps the summaries true between searches.
 * m_coveredFrom divides the rowids already summarised from those still only in the table.
 */
#include "spotdb/TimeWindowIndex.h"

#include "spotdb/SpotSchema.h"

#include <QSqlError>

namespace tallyburn {

namespace {

// Plain C++ division rounds toward zero, which would merge the values on both sides of 0. With b =
// 60, -1 and -60 give -1 and -61 gives -2. The divisor must be positive.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The stored form of a time of day that a date-time stands for: a zero LastTime counts as
// empty, as in the files this layout came from.
const QString ZeroTime = QStringLiteral("1899-12-30 00:00:00");

// Julian day number of 1970-01-01, so that minutes computed by hand match those taken from seconds
// since the epoch.
constexpr qint64 UnixEpochJulianDay = 2440588;

QString minuteStart(qint64 minute)
{
    return spotschema::timeToStored(QDateTime::fromSecsSinceEpoch(minute * 60, Qt::UTC));
}

} // namespace

void TimeWindowIndex::Block::widen(qint64 minute)
{
    // The first minute sets both bounds, because the initial zeros are not a real time.
    if (!hasUsable) {
        hasUsable = true;
        minMinute = maxMinute = minute;
        return;
    }
    minMinute = std::min(minMinute, minute);
    maxMinute = std::max(maxMinute, minute);
}

TimeWindowIndex::TimeWindowIndex(qint64 blockSize) : m_blockSize(blockSize) {}

std::optional<qint64> TimeWindowIndex::usableMinute(const QVariant& stored)
{
    if (stored.isNull() || stored.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = stored.toString();
    // The exact length is what lets the fixed positions below be read without further bounds
    // checks.
    if (text.size() != 19 || text == ZeroTime)
        return std::nullopt;
    // Read "yyyy-MM-dd HH:mm:ss" by hand: this runs for every candidate of every spot, and
    // the general parser goes through local time (a file-system look-up each time).
    const auto digits = [&text](int from, int count) -> int {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            const QChar c = text[i];
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return -1;
            value = value * 10 + (c.unicode() - '0');
        }
        return value;
    };
    if (text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-') || text[10] != QLatin1Char(' ')
        || text[13] != QLatin1Char(':') || text[16] != QLatin1Char(':'))
        return std::nullopt;
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    const int hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid() || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    // Seconds are dropped, as the window is measured in whole minutes: "1970-01-02 01:05:59" gives
    // 1440 + 60 + 5 = 1505.
    return (date.toJulianDay() - UnixEpochJulianDay) * 24 * 60 + hour * 60 + minute;
}

bool TimeWindowIndex::attach(const QSqlDatabase& db)
{
    // Earlier queries and summaries may belong to another connection, so both go first.
    detach();
    const auto prepare = [&](std::optional<QSqlQuery>& q, const QString& sql) {
        q.emplace(db);
        q->setForwardOnly(true);
        if (q->prepare(sql))
            return true;
        m_lastError = q->lastError().text();
        return false;
    };
    const bool ok =
        prepare(m_topQuery, QStringLiteral("SELECT max(rowid) FROM Spots"))
        && prepare(m_belowQuery, QStringLiteral("SELECT max(rowid) FROM Spots WHERE rowid < ?"))
        && prepare(m_blockQuery, QStringLiteral("SELECT rowid, LastTime FROM Spots WHERE rowid BETWEEN ? AND ?"))
        // Every usable LastTime outside the window passes this filter (usable times are
        // 19-character texts that sort like the times); candidates are checked again in C++.
        && prepare(m_outsideQuery, QStringLiteral(
               "SELECT rowid, LastTime FROM Spots WHERE rowid BETWEEN ? AND ? AND length(LastTime) = 19"
               " AND (LastTime < ? OR LastTime >= ?) ORDER BY rowid DESC"));
    // The chain stops at the first query that fails, so m_lastError holds its message; detach then
    // drops the queries prepared before it.
    if (!ok)
        detach();
    return ok;
}

void TimeWindowIndex::detach()
{
    m_topQuery.reset();
    m_belowQuery.reset();
    m_blockQuery.reset();
    m_outsideQuery.reset();
    invalidate();
}

void TimeWindowIndex::invalidate()
{
    // The prepared queries stay; clearing m_started makes the next search read the highest rowid
    // afresh.
    m_blocks.clear();
    m_started = false;
}

qint64 TimeWindowIndex::blockOf(qint64 rowId) const
{
    return floorDiv(rowId, m_blockSize);
}

bool TimeWindowIndex::fail(const QSqlQuery& q)
{
    m_lastError = q.lastError().text();
    m_failed = true;
    return false;
}

bool TimeWindowIndex::ensureStarted()
{
    if (m_started)
        return true;
    if (!m_topQuery)
        return false;
    if (!m_topQuery->exec())
        return fail(*m_topQuery);
    // On an empty table max() still returns one row, holding NULL, which becomes 0.
    m_top = m_topQuery->next() && !m_topQuery->value(0).isNull() ? m_topQuery->value(0).toLongLong() : 0;
    m_topQuery->finish();
    // Coverage starts just above the top entry's block, which is itself still unread. With blocks
    // of 256 and a top rowid of 600 (block 2) this is 768, so the first extendDown reads rowids
    // 512 to 767.
    m_coveredFrom = (blockOf(m_top) + 1) * m_blockSize;
    m_blocks.clear();
    m_started = true;
    return true;
}

std::optional<qint64> TimeWindowIndex::extendDown()
{
    // Asking for the next existing rowid, not the next block number, jumps over gaps of any size
    // in one query.
    m_belowQuery->bindValue(0, m_coveredFrom);
    if (!m_belowQuery->exec()) {
        fail(*m_belowQuery);
        return std::nullopt;
    }
    const bool found = m_belowQuery->next() && !m_belowQuery->value(0).isNull();
    const qint64 below = found ? m_belowQuery->value(0).toLongLong() : 0;
    m_belowQuery->finish();
    if (!found)
        return std::nullopt;

    const qint64 block = blockOf(below);
    m_blockQuery->bindValue(0, block * m_blockSize);
    m_blockQuery->bindValue(1, block * m_blockSize + m_blockSize - 1);
    if (!m_blockQuery->exec()) {
        fail(*m_blockQuery);
        return std::nullopt;
    }
    Block summary;
    while (m_blockQuery->next())
        if (const auto minute = usableMinute(m_blockQuery->value(1)))
            summary.widen(*minute);
    m_blockQuery->finish();
    // A block without usable times is stored too, and searches pass over it. The covered range
    // moves down only after the block was read, so a failed read is tried again by a later search.
    m_blocks[block] = summary;
    m_coveredFrom = block * m_blockSize;
    return block;
}

std::optional<qint64> TimeWindowIndex::exactCheck(qint64 block, qint64 loMinute, qint64 hiMinute)
{
    m_outsideQuery->bindValue(0, block * m_blockSize);
    m_outsideQuery->bindValue(1, block * m_blockSize + m_blockSize - 1);
    m_outsideQuery->bindValue(2, minuteStart(loMinute));
    // The upper limit is the start of the minute after the window, so every second of hiMinute
    // still counts as inside.
    m_outsideQuery->bindValue(3, minuteStart(hiMinute + 1));
    if (!m_outsideQuery->exec()) {
        fail(*m_outsideQuery);
        return std::nullopt;
    }
    qint64 found = 0;
    // Rows come with the highest rowid first, so the first real hit is the newest. The text filter
    // also lets through the zero time and malformed 19-character texts, which usableMinute drops
    // here.
    while (m_outsideQuery->next()) {
        const auto minute = usableMinute(m_outsideQuery->value(1));
        if (minute && (*minute < loMinute || *minute > hiMinute)) {
            found = m_outsideQuery->value(0).toLongLong();
            break;
        }
    }
    m_outsideQuery->finish();
    return found;
}

std::optional<qint64> TimeWindowIndex::stopRowId(const QDateTime& t, qint64 limitMinutes)
{
    // extendDown returns nullopt both at the end of the table and on an error, so the flag must
    // start clear for the test after the loop to tell them apart.
    m_failed = false;
    if (!ensureStarted())
        return std::nullopt;
    // For 12:00:30 and a limit of 10 the window runs from minute 11:50 to 12:10: an entry at
    // 12:10:59 is inside, one at 12:11:00 outside.
    const qint64 minute = floorDiv(t.toSecsSinceEpoch(), 60);
    const qint64 lo = minute - limitMinutes;
    const qint64 hi = minute + limitMinutes;

    std::optional<qint64> block;
    if (!m_blocks.empty())
        block = m_blocks.rbegin()->first;
    else
        block = extendDown();
    while (block) {
        Block& summary = m_blocks[*block];
        if (summary.hasUsable && (summary.minMinute < lo || summary.maxMinute > hi)) {
            const auto outside = exactCheck(*block, lo, hi);
            if (!outside)
                return std::nullopt;
            if (*outside != 0)
                return outside;
            // Nothing usable in this block lies outside: its times are within [lo, hi].
            summary.minMinute = std::max(summary.minMinute, lo);
            // A stale minimum of 50 with lo = 100 is raised to 100, so repeating the same search
            // needs no query for this block.
            summary.maxMinute = std::min(summary.maxMinute, hi);
        }
        // lower_bound finds the block itself, so its predecessor is the next older summary. At the
        // first one the covered range is used up and has to grow downward.
        auto below = m_blocks.lower_bound(*block);
        if (below != m_blocks.begin())
            block = std::prev(below)->first;
        else
            block = extendDown();
    }
    if (m_failed)
        return std::nullopt;
    return 0;
}

void TimeWindowIndex::noteWritten(qint64 rowId, const QVariant& storedLastTime)
{
    if (!m_started)
        return;
    const qint64 block = blockOf(rowId);
    if (block * m_blockSize < m_coveredFrom)
        return; // not summarised yet; it will be read from the file when it is
    m_top = std::max(m_top, rowId);
    // A new entry may open a new block here; a block in the covered range without a summary held
    // no entries, so one built from reported writes is complete. An edit to an unusable time
    // leaves the bounds as they are, which is merely wider than needed.
    Block& summary = m_blocks[block];
    if (const auto minute = usableMinute(storedLastTime))
        summary.widen(*minute);
}

} // namespace tallyburn
