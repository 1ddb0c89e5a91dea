#pragma once

#include "spots/SpotRecord.h"
#include "view/FilterExpression.h"

#include <QAbstractTableModel>
#include <QCache>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tallyburn {

class SpotColumns;
struct ViewRows;

class ErrorLog;

// The display view: the entries of table Spots that pass the current filter, in the
// current sort order (one of LastTime, FirstTime, Callsign, SpotTime, ascending; ties in
// creation order). It holds the rowids of the view in order, plus a bounded cache of
// whole entries for the rows being looked at, so a million entries cost a few megabytes.
// In the three time orders it also holds every row's sort key packed into 64 bits, so
// placing an added or changed entry reads nothing from SQLite.
//
// requery() reads the view anew from SQLite; the store's signals update it one entry at a
// time. After every update the rows are exactly those, in exactly the order, that a
// requery would give.
class DisplayModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        RawValueRole = Qt::UserRole + 1, // the field value as a SpotRecord holds it
        RowIdRole,                       // qint64 rowid of the entry
        RecordRole,                      // the whole SpotRecord
    };
    static constexpr int CacheCapacity = 2048; // entries
    static constexpr int FetchBlock = 128;     // entries read at once when the grid asks

    explicit DisplayModel(const QSqlDatabase& database, ErrorLog* errorLog = nullptr,
                          QObject* parent = nullptr);
    ~DisplayModel() override;

    // Another database (or the same one reopened): the view is empty until the next requery.
    void setDatabase(const QSqlDatabase& database);
    // The Qt date pattern #date# literals are read with (besides ISO and dd-MMM-yyyy).
    void setSpotDatePattern(const QString& pattern) { m_datePattern = pattern; }

    // Takes effect at the next requery. A text that does not parse is refused with a
    // logged error and the filter in force stays.
    bool setFilterExpression(const QString& text);
    const FilterExpression& filter() const { return m_filter; }

    static bool isSortField(SpotField field);
    // Takes effect at the next requery; false (and nothing changes) for another field.
    bool setSortField(SpotField field);
    SpotField sortField() const { return m_sortField; }

    // Re-reads the view from SQLite. On failure the error is logged and the rows stay.
    bool requery();
    // Each sets its part of the view, then shows it anew: from the column set in memory
    // when it is loaded and holds the fields of the filter, else through SQL.
    bool applyFilter(const QString& expression);
    bool setSortOrder(SpotField field);

    // The entry that becomes current after a filter or sort change: the last row, or the
    // first when sorting by Callsign; -1 when the view is empty.
    static int currentRowFor(int rowCount, SpotField sortField);
    int currentRowAfterRequery() const { return currentRowFor(rowCount(), m_sortField); }

    qint64 rowIdAt(int row) const;
    std::optional<SpotRecord> recordAt(int row) const;
    // The entries of `rowIds` in that order, read in one query and left out of the cache so
    // that a long listing does not push out the rows the grid shows. An entry gone from the
    // table since is left out; empty when the read fails.
    std::optional<std::vector<SpotRecord>> recordsOf(std::span<const qint64> rowIds) const;
    // -1 when the entry is not in the view.
    int rowOfRowId(qint64 rowId) const;

    // The entries' fields held in memory for filter and sort changes.
    const SpotColumns& columns() const { return *m_columns; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public Q_SLOTS:
    // The store's signals. Each touches at most one row.
    void onEntryAdded(const SpotRecord& entry);
    void onEntryChanged(const SpotRecord& before, const SpotRecord& after);
    void onEntriesReset();
    // Around the notices of one drain pass. Entries added in between that belong after the
    // last row reach the views as one ranged insertion when the pass ends (or before any
    // other change), instead of one insertion each; until then the rows read as before.
    // Rows changed in place are announced when the pass ends too (or before rows move), one
    // dataChanged for each run of neighbouring rows.
    void beginBatch();
    void endBatch();

Q_SIGNALS:
    void requeried();

private:
    // A slice of the column set's read: rows a statement, milliseconds an event-loop turn.
    static constexpr int LoadSlice = 1024;
    static constexpr int LoadTurnMs = 8;
    bool showRows();
    void loadColumns();
    // What an added or changed entry is placed by: its stored sort value and, in a time
    // order, that value packed as the rows' keys are.
    struct SortKey {
        QVariant stored;
        qint64 packed = 0;
    };

    static bool isTimeField(SpotField field);
    const SpotRecord* cachedRecord(int row, bool readAhead) const;
    bool fetchRecords(const std::vector<qint64>& rowIds) const;
    SortKey sortKeyOf(const SpotRecord& record) const;
    // The stored sort key of the row at pos: from the entry cache, else one column read.
    QVariant sortKeyAt(int pos) const;
    void forgetKeys() const;
    // Negative when (key, rowId) sorts before the row at position pos.
    int compareWithRow(const SortKey& key, qint64 rowId, int pos) const;
    // Where (key, rowId) belongs among the rows, leaving out the row at `skip`; the result
    // counts positions without it.
    int insertionPosition(const SortKey& key, qint64 rowId, int skip = -1) const;
    int locate(const SpotRecord& record) const;
    void insertRow(const SpotRecord& entry);
    // Keeps the packed key of the row at pos (already in m_rowIds) in step.
    void setTimeKey(int pos, const SortKey& key);
    void eraseRow(int pos);
    void forgetTimeKeys();
    void remember(const SpotRecord& entry) const;
    // Negative when (a, aRowId) sorts before (b, bRowId).
    int compareKeys(const SortKey& a, qint64 aRowId, const SortKey& b, qint64 bRowId) const;
    // True when the entry was held back to join the pending run at the end.
    bool holdForTail(const SpotRecord& entry, const SortKey& key);
    void flushPending();
    void dropPending();
    void noteRowChanged(int row);
    void flushChanged();
    void logSqlError(const QString& procedure, const QSqlQuery& query) const;

    QSqlDatabase m_database;
    ErrorLog* m_errorLog;
    QString m_datePattern;
    FilterExpression m_filter;
    SpotField m_sortField = SpotField::LastTime;
    std::unique_ptr<SpotColumns> m_columns;
    QTimer m_loadTimer;
    // What the rows were last built for; the same view again is not read again.
    bool m_shown = false;
    SpotField m_shownSort = SpotField::LastTime;
    FilterExpression::SqlCondition m_shownFilter;
    bool m_shownEverything = false;
    std::vector<qint64> m_rowIds;
    // In a time order (m_timeKeyed), the packed sort key of each row, parallel to
    // m_rowIds: 8 bytes a row. The few stored values that do not pack are kept whole.
    bool m_timeKeyed = false;
    std::vector<qint64> m_timeKeys;
    QHash<qint64, QVariant> m_irregularKeys;
    mutable QCache<qint64, SpotRecord> m_cache;
    mutable std::unique_ptr<QSqlQuery> m_pointQuery;
    // In Callsign order, binary searches for incremental updates probe about twenty rows;
    // their keys alone are kept here (bounded, cleared when full or when the order changes).
    mutable QHash<qint64, QVariant> m_keys;
    mutable std::unique_ptr<QSqlQuery> m_keyQuery;
    static constexpr int KeyCacheCapacity = 4096;
    // Inside a batch: entries that sort after every row, in order, not yet in m_rowIds.
    bool m_batching = false;
    std::vector<SpotRecord> m_pendingTail;
    std::vector<SortKey> m_pendingKeys;
    // Inside a batch: rows whose entry changed in place, not yet announced.
    std::vector<int> m_changedRows;
};

} // namespace tallyburn
