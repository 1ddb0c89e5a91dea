/*
 * Answers where a backward walk over entries would stop by testing block summaries from the newest
 * down and reading rows only when a summary cannot settle the question. stopRowId starts lazily,
 * moves down m_blocks, extends them through extendDown at the bottom, and uses exactCheck for
 * blocks that reach outside the window. Writes reported through noteWritten update the same
 * summaries and remembered rows. attach must succeed before a search, and usableMinute puts stored
 * and live times on one minute scale.
 */
#include "spots/TimeWindowIndex.h"

#include <algorithm>

namespace tallyburn {

namespace {

// C++ division rounds toward zero, so negative values need this form to land in the right block or
// minute: floorDiv(-1, 256) is -((1 + 255) / 256) = -1, not 0. b must be positive.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The stored form of a time of day that a date-time stands for: a zero LastTime counts as
// empty, as in the files this layout came from.
constexpr char ZeroTime[] = "1899-12-30 00:00:00";
constexpr int StoredTimeSize = 19;

// Subtracting it makes minutes count from 1970-01-01 00:00 UTC, the scale stopRowId gets from
// toSecsSinceEpoch, so both compare directly.
constexpr qint64 UnixEpochJulianDay = 2440588;

auto rowBefore(const std::pair<qint64, qint64>& row, qint64 rowId)
{
    return row.first < rowId;
}

} // namespace

void TimeWindowIndex::Block::widen(qint64 minute)
{
    if (!hasUsable) {
        hasUsable = true;
        minMinute = maxMinute = minute;
        return;
    }
    minMinute = std::min(minMinute, minute);
    maxMinute = std::max(maxMinute, minute);
}

// Both values are raised to at least 1: a block size of 0 would divide by zero in blockOf, and
// with no remembered blocks rememberRows would pick a slot from an empty list.
TimeWindowIndex::TimeWindowIndex(qint64 blockSize, int rememberedBlocks)
    : m_blockSize(std::max<qint64>(1, blockSize)), m_rememberedBlocks(std::max(1, rememberedBlocks))
{
}

std::optional<qint64> TimeWindowIndex::usableMinute(const char* text, int size)
{
    if (!text || size != StoredTimeSize || std::equal(text, text + size, ZeroTime))
        return std::nullopt;
    // Read "yyyy-MM-dd HH:mm:ss" by hand: this runs for every candidate of every spot, and
    // the general parser goes through local time (a file-system look-up each time).
    const auto digits = [text](int from, int count) -> int {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            const char c = text[i];
            if (c < '0' || c > '9')
                return -1;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    const int hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid() || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    // Seconds must be valid but are dropped: "1970-01-02 01:05:59" gives 1440 + 60 + 5 = 1505.
    return (date.toJulianDay() - UnixEpochJulianDay) * 24 * 60 + hour * 60 + minute;
}

std::optional<qint64> TimeWindowIndex::usableMinute(const QDateTime& time)
{
    if (!time.isValid())
        return std::nullopt;
    // At an offset of 0 the time's own date and clock are UTC's.
    const QDateTime utc = time.timeSpec() == Qt::UTC || time.offsetFromUtc() == 0 ? time : time.toUTC();
    const QDate date = utc.date();
    // Years the stored form writes in four digits; others go the way of their text.
    if (date.year() < 1 || date.year() > 9999)
        return usableMinute(QVariant(utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    const QTime clock = utc.time();
    if (date == QDate(1899, 12, 30) && clock.hour() == 0 && clock.minute() == 0 && clock.second() == 0)
        return std::nullopt;
    return (date.toJulianDay() - UnixEpochJulianDay) * 24 * 60 + clock.hour() * 60 + clock.minute();
}

std::optional<qint64> TimeWindowIndex::usableMinute(const QVariant& stored)
{
    if (stored.isNull() || stored.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = stored.toString();
    if (text.size() != StoredTimeSize)
        return std::nullopt;
    // Any character beyond Latin-1 becomes '?', which no stored time holds.
    const QByteArray bytes = text.toLatin1();
    return usableMinute(bytes.constData(), int(bytes.size()));
}

bool TimeWindowIndex::attach(const QSqlDatabase& db)
{
    // Detaching first releases the statements of an earlier connection and drops summaries that
    // describe its rows. If a prepare fails, the detach below leaves none prepared, and
    // ensureStarted then refuses to search.
    detach();
    sqlite3* handle = sqliteHandleOf(db);
    const auto prepare = [&](SqliteStatement& statement, const QString& sql) {
        if (statement.prepare(handle, sql))
            return true;
        m_lastError = statement.lastError();
        return false;
    };
    const bool ok =
        prepare(m_topQuery, QStringLiteral("SELECT max(rowid) FROM Spots"))
        && prepare(m_belowQuery, QStringLiteral("SELECT max(rowid) FROM Spots WHERE rowid < ?"))
        && prepare(
            m_blockQuery,
            QStringLiteral("SELECT rowid, LastTime FROM Spots WHERE rowid BETWEEN ? AND ? ORDER BY rowid"));
    if (!ok)
        detach();
    return ok;
}

void TimeWindowIndex::detach()
{
    m_topQuery.finalize();
    m_belowQuery.finalize();
    m_blockQuery.finalize();
    invalidate();
}

void TimeWindowIndex::invalidate()
{
    m_blocks.clear();
    m_rows.clear();
    m_started = false;
}

qint64 TimeWindowIndex::blockOf(qint64 rowId) const
{
    return floorDiv(rowId, m_blockSize);
}

bool TimeWindowIndex::fail(const SqliteStatement& statement)
{
    m_lastError = statement.lastError();
    m_failed = true;
    return false;
}

bool TimeWindowIndex::ensureStarted()
{
    if (m_started)
        return true;
    if (!m_topQuery.isPrepared()) {
        m_lastError = QStringLiteral("the time window queries are not prepared");
        return false;
    }
    m_topQuery.reset();
    const bool row = m_topQuery.next();
    if (m_topQuery.failed())
        return fail(m_topQuery);
    const qint64 top = row && !m_topQuery.isNull(0) ? m_topQuery.int64(0) : 0;
    m_topQuery.reset();
    // Coverage begins just above the newest block, so nothing is summarised yet. With blocks of
    // 256 and a newest rowid of 1000, block 3 spans 768 to 1023 and coverage starts at 1024; the
    // first extendDown then reads block 3.
    m_coveredFrom = (blockOf(top) + 1) * m_blockSize;
    m_blocks.clear();
    m_rows.clear();
    m_started = true;
    return true;
}

// Gives the rows in ascending rowid order, which the reverse scan in exactCheck and the binary
// search in noteWrittenMinute rely on. Entries without a usable time are left out.
bool TimeWindowIndex::readBlockRows(qint64 number, std::vector<std::pair<qint64, qint64>>& rows)
{
    rows.clear();
    m_blockQuery.reset();
    m_blockQuery.bindInt64(1, number * m_blockSize);
    m_blockQuery.bindInt64(2, number * m_blockSize + m_blockSize - 1);
    while (m_blockQuery.next()) {
        if (!m_blockQuery.isText(1))
            continue;
        int size = 0;
        const char* text = m_blockQuery.utf8(1, &size);
        if (const auto minute = usableMinute(text, size))
            rows.emplace_back(m_blockQuery.int64(0), *minute);
    }
    const bool ok = !m_blockQuery.failed();
    if (!ok)
        fail(m_blockQuery);
    m_blockQuery.reset();
    return ok;
}

bool TimeWindowIndex::extendDown()
{
    // Asking for the highest rowid below the covered range skips gaps left by deleted entries in
    // one query, however wide they are.
    m_belowQuery.reset();
    m_belowQuery.bindInt64(1, m_coveredFrom);
    const bool row = m_belowQuery.next();
    if (m_belowQuery.failed())
        return fail(m_belowQuery);
    const bool found = row && !m_belowQuery.isNull(0);
    const qint64 below = found ? m_belowQuery.int64(0) : 0;
    m_belowQuery.reset();
    if (!found)
        return false;

    const qint64 number = blockOf(below);
    std::vector<std::pair<qint64, qint64>> rows;
    if (!readBlockRows(number, rows))
        return false;
    // A block without a usable time still gets a summary, so it counts as covered and is not read
    // again. m_coveredFrom moves only after a successful read, so a failed one can be retried.
    Block summary;
    summary.number = number;
    for (const auto& [rowId, minute] : rows)
        summary.widen(minute);
    m_blocks.push_front(summary);
    m_coveredFrom = number * m_blockSize;
    // The walk reads blocks downwards only until it meets the window's edge: the block just
    // read is the likeliest to be checked row by row next.
    rememberRows(number).rows = std::move(rows);
    return true;
}

// Returns the block's existing slot with its rows intact, or an emptied one, taking over the least
// recently used when the list is full. The reference holds only until m_rows next changes.
TimeWindowIndex::BlockRows& TimeWindowIndex::rememberRows(qint64 number)
{
    ++m_useCounter;
    for (BlockRows& remembered : m_rows)
        if (remembered.number == number) {
            remembered.lastUse = m_useCounter;
            return remembered;
        }
    BlockRows* slot = nullptr;
    if (int(m_rows.size()) < m_rememberedBlocks) {
        slot = &m_rows.emplace_back();
    } else {
        slot = &*std::min_element(m_rows.begin(), m_rows.end(), [](const BlockRows& a, const BlockRows& b) {
            return a.lastUse < b.lastUse;
        });
    }
    slot->number = number;
    slot->lastUse = m_useCounter;
    slot->rows.clear();
    return *slot;
}

TimeWindowIndex::BlockRows* TimeWindowIndex::rowsOf(qint64 number)
{
    ++m_useCounter;
    for (BlockRows& remembered : m_rows)
        if (remembered.number == number) {
            remembered.lastUse = m_useCounter;
            return &remembered;
        }
    // Reading into a local vector first means a failed read evicts no remembered block.
    std::vector<std::pair<qint64, qint64>> rows;
    if (!readBlockRows(number, rows))
        return nullptr;
    BlockRows& slot = rememberRows(number);
    slot.rows = std::move(rows);
    return &slot;
}

std::optional<qint64> TimeWindowIndex::exactCheck(Block& block, qint64 loMinute, qint64 hiMinute)
{
    const BlockRows* remembered = rowsOf(block.number);
    if (!remembered)
        return std::nullopt;
    Block exact;
    exact.number = block.number;
    qint64 found = 0;
    // Goes from newest to oldest, so the first hit is the answer, yet runs to the end because
    // exact bounds need every row. For the window 100 to 130 and rows (769, 95), (770, 110), (771,
    // 140), found is 771 and the bounds become 95 and 140.
    for (auto row = remembered->rows.rbegin(); row != remembered->rows.rend(); ++row) {
        exact.widen(row->second);
        if (found == 0 && (row->second < loMinute || row->second > hiMinute))
            found = row->first;
    }
    block = exact;
    return found;
}

TimeWindowIndex::Block* TimeWindowIndex::blockFor(qint64 number)
{
    if (number * m_blockSize < m_coveredFrom)
        return nullptr;
    // New entries land in the newest block almost always.
    if (!m_blocks.empty() && m_blocks.back().number == number)
        return &m_blocks.back();
    auto at = std::lower_bound(m_blocks.begin(), m_blocks.end(), number,
                               [](const Block& b, qint64 n) { return b.number < n; });
    if (at == m_blocks.end() || at->number != number) {
        Block fresh;
        fresh.number = number;
        at = m_blocks.insert(at, fresh);
    }
    return &*at;
}

std::optional<qint64> TimeWindowIndex::stopRowId(const QDateTime& t, qint64 limitMinutes)
{
    m_failed = false;
    if (!ensureStarted())
        return std::nullopt;
    // Both edges are whole minutes and inclusive: for 12:00:59 with a limit of 10, an entry at
    // 12:10:59 is inside and one at 12:11:00 outside.
    const qint64 minute = floorDiv(t.toSecsSinceEpoch(), 60);
    const qint64 lo = minute - limitMinutes;
    const qint64 hi = minute + limitMinutes;

    if (m_blocks.empty() && !extendDown())
        return m_failed ? std::nullopt : std::optional<qint64>(0);
    size_t at = m_blocks.size() - 1;
    for (;;) {
        Block& summary = m_blocks[at];
        // Bounds that are too wide only cost a needless check, because exactCheck decides; bounds
        // that are too narrow would hide an entry.
        if (summary.hasUsable && (summary.minMinute < lo || summary.maxMinute > hi)) {
            const auto outside = exactCheck(summary, lo, hi);
            if (!outside)
                return std::nullopt;
            if (*outside != 0)
                return outside;
        }
        if (at > 0) {
            --at;
            continue;
        }
        // The next block down goes in front, at position 0.
        if (!extendDown())
            break;
    }
    if (m_failed)
        return std::nullopt;
    return 0;
}

void TimeWindowIndex::noteWritten(qint64 rowId, const QVariant& storedLastTime)
{
    noteWrittenMinute(rowId, usableMinute(storedLastTime));
}

void TimeWindowIndex::noteWrittenMinute(qint64 rowId, std::optional<qint64> minute)
{
    if (!m_started)
        return;
    const qint64 number = blockOf(rowId);
    Block* summary = blockFor(number);
    if (!summary)
        return; // not summarised yet; it will be read from the file when it is
    // A null minute leaves the bounds as they are; they may then be wider than the rows, which the
    // next exact check corrects.
    if (minute)
        summary->widen(*minute);
    // Remembered rows must follow each write, or exactCheck would answer from old minutes. An
    // unusable time removes the entry's row; a usable one replaces it or is inserted in rowid
    // order.
    for (BlockRows& remembered : m_rows) {
        if (remembered.number != number)
            continue;
        auto& rows = remembered.rows;
        auto at = std::lower_bound(rows.begin(), rows.end(), rowId, rowBefore);
        const bool present = at != rows.end() && at->first == rowId;
        if (minute && present)
            at->second = *minute;
        else if (minute)
            rows.insert(at, {rowId, *minute});
        else if (present)
            rows.erase(at);
        break;
    }
}

} // namespace tallyburn
