#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <map>
#include <optional>

namespace tallyburn {

// Finds, without walking the time window entry by entry, where the recorder's backward
// walk over the entries (newest created first) would stop: the newest entry, in creation
// order, whose LastTime lies outside the combination window around a spot time.
//
// Creation order is rowid order. The index keeps a summary per block of rowids (lowest and
// highest LastTime minute among the block's entries with a usable LastTime), built lazily
// from the newest end, so that a block lying wholly inside the window is passed over in
// memory. The bounds only ever widen on a write, so they stay true bounds: the highest is
// exact, the lowest may be stale-low after an entry moved forward; a block whose bounds
// straddle the window gets one exact rowid-range query, which also narrows the bounds when
// it finds nothing. Deleting entries invalidates everything (rowids may then be reused).
class TimeWindowIndex {
public:
    static constexpr qint64 DefaultBlockSize = 256;

    explicit TimeWindowIndex(qint64 blockSize = DefaultBlockSize);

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

    QString lastError() const { return m_lastError; }

    // The calendar minute of a stored LastTime when the walk would use it: empty, zero and
    // unreadable times are skipped by the walk and give nothing here.
    static std::optional<qint64> usableMinute(const QVariant& storedLastTime);

private:
    struct Block {
        bool hasUsable = false;
        qint64 minMinute = 0;
        qint64 maxMinute = 0;
        void widen(qint64 minute);
    };

    bool ensureStarted();
    // Builds the next non-empty block below the covered range; nullopt when none is left or
    // on error (m_failed tells which).
    std::optional<qint64> extendDown();
    // Exact check of one block: the newest outside rowid in it, 0 when none.
    std::optional<qint64> exactCheck(qint64 block, qint64 loMinute, qint64 hiMinute);
    qint64 blockOf(qint64 rowId) const;
    bool fail(const QSqlQuery& q);

    qint64 m_blockSize;
    std::map<qint64, Block> m_blocks; // non-empty blocks of the covered range
    bool m_started = false;
    qint64 m_top = 0;             // highest rowid known
    qint64 m_coveredFrom = 0;     // first rowid of the lowest covered block
    bool m_failed = false;
    QString m_lastError;
    std::optional<QSqlQuery> m_topQuery;
    std::optional<QSqlQuery> m_belowQuery;
    std::optional<QSqlQuery> m_blockQuery;
    std::optional<QSqlQuery> m_outsideQuery;
};

} // namespace tallyburn
