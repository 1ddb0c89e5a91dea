#pragma once

#include "common/sqlite/SqliteStatement.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <deque>
#include <optional>
#include <vector>

namespace tallyburn {

// Finds, without walking the time window entry by entry, where the recorder's backward
// walk over the entries (newest created first) would stop: the newest entry, in creation
// order, whose LastTime lies outside the combination window around a spot time.
//
// Creation order is rowid order. The index keeps a summary per block of rowids (lowest and
// highest LastTime minute among the block's entries with a usable LastTime), built lazily
// from the newest end, so that a block lying wholly inside the window is passed over in
// memory. The bounds only ever widen on a write, so they stay true bounds: the highest is
// exact, the lowest may be stale-low after an entry moved forward. A block whose bounds
// straddle the window is checked row by row against the minutes of its entries, which the
// index keeps for the few blocks it checked last (the window's edge moves slowly, so it
// meets the same block spot after spot); that check also makes the block's bounds exact.
// Deleting entries invalidates everything (rowids may then be reused).
class TimeWindowIndex {
public:
    static constexpr qint64 DefaultBlockSize = 256;
    static constexpr int DefaultRememberedBlocks = 8;

    explicit TimeWindowIndex(qint64 blockSize = DefaultBlockSize,
                             int rememberedBlocks = DefaultRememberedBlocks);

    // Prepares the queries on that connection; detach() before the connection goes away.
    bool attach(const QSqlDatabase& db);
    void detach();
    // Forget every summary; the next search rebuilds what it needs.
    void invalidate();

    // The rowid of the newest entry whose usable LastTime lies more than limitMinutes
    // calendar minutes from t, 0 when there is none, nullopt on an engine error.
    std::optional<qint64> stopRowId(const QDateTime& t, qint64 limitMinutes);

    // Tell the index that the entry `rowId` now holds this stored LastTime (a new entry or an
    // edit). Only writes that stay in the database may be reported.
    void noteWritten(qint64 rowId, const QVariant& storedLastTime);
    // The same with the minute usableMinute() gives for the stored LastTime.
    void noteWrittenMinute(qint64 rowId, std::optional<qint64> minute);

    QString lastError() const { return m_lastError; }

    // The calendar minute of a stored LastTime when the walk would use it: empty, zero and
    // unreadable times are skipped by the walk and give nothing here.
    static std::optional<qint64> usableMinute(const QVariant& storedLastTime);
    static std::optional<qint64> usableMinute(const char* text, int size);
    // Of the time itself, as the stored text of it would give, without making that text:
    // the recorder writes a LastTime for every spot.
    static std::optional<qint64> usableMinute(const QDateTime& time);

private:
    struct Block {
        qint64 number = 0;
        bool hasUsable = false;
        qint64 minMinute = 0;
        qint64 maxMinute = 0;
        void widen(qint64 minute);
    };
    // The usable minutes of one block's entries, in rowid order.
    struct BlockRows {
        qint64 number = -1;
        quint64 lastUse = 0;
        std::vector<std::pair<qint64, qint64>> rows; // rowid, minute
    };

    bool ensureStarted();
    // Summarises the next non-empty block below the covered range and puts it at the front;
    // false when none is left or on error (m_failed tells which).
    bool extendDown();
    // The newest rowid in the block outside [loMinute, hiMinute], 0 when none; the block's
    // bounds become exact.
    std::optional<qint64> exactCheck(Block& block, qint64 loMinute, qint64 hiMinute);
    // The remembered rows of a block, read from the file when they are not.
    BlockRows* rowsOf(qint64 number);
    BlockRows& rememberRows(qint64 number);
    bool readBlockRows(qint64 number, std::vector<std::pair<qint64, qint64>>& rows);
    // The summary of a block, created in order when it has none; null before the covered range.
    Block* blockFor(qint64 number);
    qint64 blockOf(qint64 rowId) const;
    bool fail(const SqliteStatement& statement);

    qint64 m_blockSize;
    int m_rememberedBlocks;
    std::deque<Block> m_blocks;    // non-empty blocks of the covered range, by ascending number
    std::vector<BlockRows> m_rows; // at most m_rememberedBlocks
    quint64 m_useCounter = 0;
    bool m_started = false;
    qint64 m_coveredFrom = 0; // first rowid of the lowest covered block
    bool m_failed = false;
    QString m_lastError;
    SqliteStatement m_topQuery;
    SqliteStatement m_belowQuery;
    SqliteStatement m_blockQuery;
};

} // namespace tallyburn
