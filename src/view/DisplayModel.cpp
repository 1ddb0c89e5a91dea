/*
 * Keeps the rowids of the spots that pass a filter, in sort order, and serves them to Qt views as
 * a table whose records are read from the database when asked for and then cached. A requery
 * replaces the rows as a whole; between requeries, added and changed entries find their place by
 * binary search on the sort key, with equal keys ordered by rowid. In the time orders m_timeKeys
 * runs parallel to m_rowIds, so a change to one must be made to the other. Between beginBatch and
 * endBatch, entries that belong after the last row and the numbers of changed rows are held back,
 * then sent out as runs. Code that moves rows or changes the order has to flush what is held
 * first.
 */
#include "view/DisplayModel.h"

#include "common/ErrorLog.h"
#include "spots/SpotSchema.h"
#include "view/SpotColumns.h"
#include "view/SpotValueOrder.h"
#include "view/TimeSortKey.h"
#include "view/ViewRows.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QStringList>

#include <algorithm>

namespace tallyburn {

namespace {

// A column name cannot be bound as a parameter, so it goes into the SQL text as a quoted
// identifier. It comes from the field table, not from user input.
QString quotedName(SpotField f)
{
    return QLatin1Char('"') + QLatin1String(spotFieldInfo(f).name) + QLatin1Char('"');
}

// Moves the element at `from` to `to`, the elements between shifting by one.
void moveElement(std::vector<qint64>& v, int from, int to)
{
    // With a b c d, moving 1 to 3 rotates b behind d and gives a c d b; moving 3 to 1 rotates d
    // before b and gives a d b c.
    auto base = v.begin();
    if (to > from)
        std::rotate(base + from, base + from + 1, base + to + 1);
    else
        std::rotate(base + to, base + from, base + from + 1);
}

} // namespace

DisplayModel::DisplayModel(const QSqlDatabase& database, ErrorLog* errorLog, QObject* parent)
    : QAbstractTableModel(parent), m_database(database), m_errorLog(errorLog),
      m_columns(std::make_unique<SpotColumns>()), m_cache(CacheCapacity)
{
    m_loadTimer.setSingleShot(true);
    // An interval of 0 fires once the event loop has worked off what is waiting, so the loading
    // yields to painting and input between turns.
    m_loadTimer.setInterval(0);
    connect(&m_loadTimer, &QTimer::timeout, this, &DisplayModel::loadColumns);
}

DisplayModel::~DisplayModel() = default;

// Leaves the model empty on the new database; rows appear with the next requery. The prepared
// queries belong to the old connection and are dropped before m_database is replaced, and the load
// timer is stopped so that no further slice is read into the cleared columns.
void DisplayModel::setDatabase(const QSqlDatabase& database)
{
    dropPending();
    m_changedRows.clear();
    beginResetModel();
    m_pointQuery.reset();
    forgetKeys();
    forgetTimeKeys();
    m_database = database;
    m_loadTimer.stop();
    m_columns->clear();
    m_shown = false;
    m_rowIds.clear();
    m_rowIds.shrink_to_fit();
    m_cache.clear();
    endResetModel();
}

// Parses before it assigns, so a refused expression leaves the filter in force as it was. The rows
// stay as they are until showRows runs.
bool DisplayModel::setFilterExpression(const QString& text)
{
    FilterExpression parsed = FilterExpression::parse(text, m_datePattern);
    if (!parsed.isValid()) {
        if (m_errorLog)
            m_errorLog->logError(0, QStringLiteral("DisplayModel.ApplyFilter"),
                                 QStringLiteral("filter expression refused: %1").arg(parsed.errorMessage()));
        return false;
    }
    m_filter = std::move(parsed);
    return true;
}

bool DisplayModel::isSortField(SpotField field)
{
    return field == SpotField::LastTime || field == SpotField::FirstTime || field == SpotField::Callsign
           || field == SpotField::SpotTime;
}

bool DisplayModel::isTimeField(SpotField field)
{
    return field == SpotField::LastTime || field == SpotField::FirstTime || field == SpotField::SpotTime;
}

bool DisplayModel::setSortField(SpotField field)
{
    if (!isSortField(field))
        return false;
    // Held entries carry keys made for the present sort field, so they must be appended before the
    // field changes.
    flushPending();
    if (field != m_sortField) {
        forgetKeys();
        // The packed keys belong to the old order; until the next requery the rows are
        // placed by probing.
        forgetTimeKeys();
    }
    m_sortField = field;
    return true;
}

bool DisplayModel::requery()
{
    // The view through SQL at once; the column set is read anew behind it, a slice per
    // event-loop turn, and answers the filter and sort changes from then on.
    m_columns->beginLoad();
    // Turns off the same-view shortcut in showRows, which would otherwise answer without reading
    // the table again.
    m_shown = false;
    if (!showRows()) {
        m_columns->clear();
        return false;
    }
    m_loadTimer.start();
    return true;
}

// Loads slices until LoadTurnMs is used up, then restarts the single-shot timer to go on in a
// later turn. The clock is read after a slice, so a turn makes progress even when one slice takes
// longer than the limit. Done and Failed return without restarting the timer, which ends the
// loading.
void DisplayModel::loadColumns()
{
    QElapsedTimer spent;
    spent.start();
    for (;;) {
        QString error;
        switch (m_columns->loadSlice(m_database, LoadSlice, &error)) {
        case SpotColumns::LoadProgress::Done:
            return;
        case SpotColumns::LoadProgress::Failed:
            // Filter and sort changes stay with SQL until the next requery tries again.
            if (m_errorLog)
                m_errorLog->logError(0, QStringLiteral("DisplayModel.LoadColumns"), error);
            return;
        case SpotColumns::LoadProgress::More:
            break;
        }
        if (spent.elapsed() >= LoadTurnMs) {
            m_loadTimer.start();
            return;
        }
    }
}

// Tries the cheapest source first: the rows already shown, then the column set, then SQL for the
// filter with the columns sorting, and last SQL for both. The model is not touched until the new
// rows are complete, so a failed read leaves the old rows on show.
bool DisplayModel::showRows()
{
    // The rows are kept equal to a requery's, so the same view again needs no reading. The
    // same view is the same compiled filter (a #date# reads by the date pattern of its
    // time), or one that passes everything after another that did.
    const FilterExpression::SqlCondition shown = m_filter.toSql();
    const bool everything = m_filter.matchesEverything();
    if (m_shown && m_shownSort == m_sortField
        && ((m_shownFilter.where == shown.where && m_shownFilter.values == shown.values)
            || (m_shownEverything && everything))) {
        // Held entries belong to this view as well and must be in place before listeners hear
        // requeried.
        flushPending();
        Q_EMIT requeried();
        return true;
    }
    std::optional<ViewRows> selected = m_columns->select(m_filter, m_sortField);
    QString error;
    if (!selected && m_columns->isLoaded()) {
        // A filter on a field the columns do not hold: SQL selects, the columns sort.
        const FilterExpression::SqlCondition condition = m_filter.toSql();
        ViewRows passing;
        if (!readViewRows(
                m_database,
                QStringLiteral("SELECT rowid FROM Spots WHERE %1 ORDER BY rowid").arg(condition.where),
                condition.values, false, passing, &error)) {
            if (m_errorLog)
                m_errorLog->logError(0, QStringLiteral("DisplayModel.Requery"), error);
            return false;
        }
        selected = m_columns->sortRows(passing.rowIds, m_sortField);
    }
    if (!selected) {
        selected.emplace();
        // The current row count is a guess at the new one and spares regrowth while reading; what
        // proves too much is given back by the shrink below.
        selected->rowIds.reserve(std::max<size_t>(m_rowIds.size(), 1024));
        if (!selectViewRows(m_database, m_filter, m_sortField, *selected, &error)) {
            if (m_errorLog)
                m_errorLog->logError(0, QStringLiteral("DisplayModel.Requery"), error);
            return false;
        }
    }
    ViewRows& rows = *selected;
    rows.rowIds.shrink_to_fit();
    rows.timeKeys.shrink_to_fit();

    // The rows hold every committed entry, the pending ones too; the reset repaints all.
    dropPending();
    m_changedRows.clear();
    beginResetModel();
    // The swaps hand the old rows to the local result, which frees them on return. Rowids, packed
    // keys and irregular keys come from the same read and must change together.
    m_rowIds.swap(rows.rowIds);
    m_timeKeyed = isTimeField(m_sortField);
    m_timeKeys.swap(rows.timeKeys);
    m_irregularKeys.swap(rows.irregularKeys);
    // Cached records may be older than the rows just read, so the repaint has to fetch them again.
    m_cache.clear();
    // The keys go, but m_keyQuery may stay prepared: it names the sort column, and setSortField
    // drops it when that changes.
    m_keys.clear();
    m_shown = true;
    m_shownSort = m_sortField;
    m_shownFilter = shown;
    m_shownEverything = everything;
    endResetModel();
    Q_EMIT requeried();
    return true;
}

bool DisplayModel::applyFilter(const QString& expression)
{
    return setFilterExpression(expression) && showRows();
}

bool DisplayModel::setSortOrder(SpotField field)
{
    return setSortField(field) && showRows();
}

// The row to make current after a requery: the newest entry, which time orders put last, or the
// top of the callsign order. With 10 rows that is 9 or 0; with none it is -1.
int DisplayModel::currentRowFor(int rowCount, SpotField sortField)
{
    if (rowCount <= 0)
        return -1;
    return sortField == SpotField::Callsign ? 0 : rowCount - 1;
}

// Returns 0 for a row outside the table, so callers must take 0 as no entry.
qint64 DisplayModel::rowIdAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    return m_rowIds[static_cast<size_t>(row)];
}

std::optional<SpotRecord> DisplayModel::recordAt(int row) const
{
    const SpotRecord* record = cachedRecord(row, true);
    if (!record)
        return std::nullopt;
    // Returned as a copy, because the cache owns the record and may delete it at a later insert.
    return *record;
}

// Reads past the cache, straight from the table. Nullopt means the query failed; ids without an
// entry are left out, so the result can be shorter than the request and its positions need not
// match.
std::optional<std::vector<SpotRecord>> DisplayModel::recordsOf(std::span<const qint64> rowIds) const
{
    std::vector<SpotRecord> records;
    if (rowIds.empty())
        return records;
    QStringList marks;
    for (size_t i = 0; i < rowIds.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT rowid, %1 FROM Spots WHERE rowid IN (%2)")
                           .arg(spotschema::columnList(), marks.join(u',')))) {
        logSqlError(QStringLiteral("DisplayModel.FetchEntries"), query);
        return std::nullopt;
    }
    for (const qint64 id : rowIds)
        query.addBindValue(id);
    if (!query.exec()) {
        logSqlError(QStringLiteral("DisplayModel.FetchEntries"), query);
        return std::nullopt;
    }
    // SQLite returns them in its own order; the caller's is the grid's.
    QHash<qint64, SpotRecord> found;
    found.reserve(qsizetype(rowIds.size()));
    while (query.next()) {
        SpotRecord record = spotschema::recordFromQuery(query);
        const qint64 id = record.rowId;
        found.insert(id, std::move(record));
    }
    records.reserve(size_t(found.size()));
    for (const qint64 id : rowIds) {
        const auto it = found.find(id);
        // The record is moved out of the map, so the ids passed in must be distinct.
        if (it != found.end())
            records.push_back(std::move(*it));
    }
    return records;
}

// Returns -1 for an entry that is not shown, including one still held back in a batch.
int DisplayModel::rowOfRowId(qint64 rowId) const
{
    // Asked mostly about entries just recorded or changed (an alert's mark, a click on the
    // band map, the operator's held row), which the time orders put last: look from the end.
    const auto it = std::find(m_rowIds.rbegin(), m_rowIds.rend(), rowId);
    // Turns the reverse iterator into a row number: with 5 rows, a hit on the last one gives 5 - 1
    // = 4, a hit on the first gives 1 - 1 = 0.
    return it == m_rowIds.rend() ? -1 : static_cast<int>(m_rowIds.rend() - it) - 1;
}

int DisplayModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rowIds.size());
}

int DisplayModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : SpotFieldCount;
}

QVariant DisplayModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= SpotFieldCount)
        return QVariant();
    // Answered from m_rowIds alone, so asking for a rowid does not read a record.
    if (role == RowIdRole)
        return m_rowIds[static_cast<size_t>(index.row())];
    if (role != Qt::DisplayRole && role != RawValueRole && role != RecordRole)
        return QVariant();
    const SpotRecord* record = cachedRecord(index.row(), true);
    if (!record)
        return QVariant();
    if (role == RecordRole)
        return QVariant::fromValue(*record);
    return record->values[static_cast<size_t>(index.column())];
}

QVariant DisplayModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < SpotFieldCount)
        return QString::fromLatin1(spotFields()[static_cast<size_t>(section)].name);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// The pointer belongs to m_cache and holds good only until the next insert or removal there; use
// or copy it at once. Null means a row out of range, a failed query or an entry gone from the
// table.
const SpotRecord* DisplayModel::cachedRecord(int row, bool readAhead) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    const qint64 rowId = m_rowIds[static_cast<size_t>(row)];
    if (const SpotRecord* record = m_cache.object(rowId))
        return record;
    std::vector<qint64> wanted;
    if (readAhead) {
        // A grid asks row by row around what it shows; read a block in one query.
        const int first = std::max(0, row - FetchBlock / 4);
        // A quarter of the block lies above the row and the rest from it downwards. If FetchBlock
        // were 100, row 210 would read rows 185 to 284.
        const int last = std::min(rowCount(), first + FetchBlock);
        for (int r = first; r < last; ++r) {
            const qint64 id = m_rowIds[static_cast<size_t>(r)];
            if (id == rowId || !m_cache.contains(id))
                wanted.push_back(id);
        }
    } else {
        wanted.push_back(rowId);
    }
    if (!fetchRecords(wanted))
        return nullptr;
    // Looked up again after the fetch. The cache must hold at least FetchBlock records, or later
    // ones of the same block could push out the row asked for.
    return m_cache.object(rowId);
}

// True means that the query ran, not that it found the entries; callers look in the cache for the
// result. A single id uses a prepared query kept for reuse, several ids build an IN list with one
// mark per id.
bool DisplayModel::fetchRecords(const std::vector<qint64>& rowIds) const
{
    if (rowIds.empty())
        return true;
    if (rowIds.size() == 1) {
        if (!m_pointQuery) {
            m_pointQuery = std::make_unique<QSqlQuery>(m_database);
            if (!m_pointQuery->prepare(QStringLiteral("SELECT rowid, %1 FROM Spots WHERE rowid = ?")
                                           .arg(spotschema::columnList()))) {
                logSqlError(QStringLiteral("DisplayModel.FetchEntry"), *m_pointQuery);
                // Dropped so that the next call prepares afresh rather than running a statement
                // that failed to prepare.
                m_pointQuery.reset();
                return false;
            }
        }
        m_pointQuery->bindValue(0, rowIds.front());
        if (!m_pointQuery->exec()) {
            logSqlError(QStringLiteral("DisplayModel.FetchEntry"), *m_pointQuery);
            return false;
        }
        if (m_pointQuery->next())
            remember(spotschema::recordFromQuery(*m_pointQuery));
        // Ends the read, so that the kept statement does not stay open on the table between calls.
        m_pointQuery->finish();
        return true;
    }
    QStringList marks;
    for (size_t i = 0; i < rowIds.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT rowid, %1 FROM Spots WHERE rowid IN (%2)")
                           .arg(spotschema::columnList(), marks.join(u',')))) {
        logSqlError(QStringLiteral("DisplayModel.FetchEntries"), query);
        return false;
    }
    for (qint64 id : rowIds)
        query.addBindValue(id);
    if (!query.exec()) {
        logSqlError(QStringLiteral("DisplayModel.FetchEntries"), query);
        return false;
    }
    while (query.next())
        remember(spotschema::recordFromQuery(query));
    return true;
}

// The cache takes ownership of the copy and replaces a record it held under the same rowid.
void DisplayModel::remember(const SpotRecord& entry) const
{
    m_cache.insert(entry.rowId, new SpotRecord(entry));
}

DisplayModel::SortKey DisplayModel::sortKeyOf(const SpotRecord& record) const
{
    // Packed from the text the store writes, so that the key is the stored value's.
    SortKey key;
    key.stored = spotschema::toStored(m_sortField, record.value(m_sortField));
    // Outside the time orders packed keeps its default; the comparisons then use stored alone.
    if (m_timeKeyed)
        key.packed = timekey::fromStored(key.stored);
    return key;
}

// Negative when the key sorts before the row at pos, positive when after. Equal keys go by rowid,
// so entry 7 stands before entry 9 at the same time; this makes the order total, which the binary
// search needs.
int DisplayModel::compareWithRow(const SortKey& key, qint64 rowId, int pos) const
{
    const qint64 rowIdThere = m_rowIds[static_cast<size_t>(pos)];
    // An entry equals its own row whatever the key says, which lets a search end on the row that
    // is already there.
    if (rowIdThere == rowId)
        return 0;
    int c = 0;
    if (m_timeKeyed) {
        const qint64 packedThere = m_timeKeys[static_cast<size_t>(pos)];
        static const QVariant none;
        // A time that does not fit the packed form is marked Irregular, and its stored value is
        // looked up by rowid. Other rows compare by the packed number without a lookup.
        const auto irregular = packedThere == timekey::Irregular ? m_irregularKeys.constFind(rowIdThere)
                                                                 : m_irregularKeys.constEnd();
        c = timekey::compare(key.packed, key.stored, packedThere,
                             irregular != m_irregularKeys.constEnd() ? *irregular : none);
    } else {
        c = spotorder::compareStored(m_sortField, key.stored, sortKeyAt(pos));
    }
    if (c != 0)
        return c;
    return rowId < rowIdThere ? -1 : 1;
}

// Looks for the key in the record cache, then in m_keys, then in the table. A binary search over a
// million rows probes about 20 of them, so few keys need a query.
QVariant DisplayModel::sortKeyAt(int pos) const
{
    const qint64 rowId = m_rowIds[static_cast<size_t>(pos)];
    if (const SpotRecord* record = m_cache.object(rowId))
        return sortKeyOf(*record).stored;
    const auto known = m_keys.constFind(rowId);
    if (known != m_keys.constEnd())
        return *known;
    if (!m_keyQuery) {
        m_keyQuery = std::make_unique<QSqlQuery>(m_database);
        if (!m_keyQuery->prepare(
                QStringLiteral("SELECT %1 FROM Spots WHERE rowid = ?").arg(quotedName(m_sortField)))) {
            logSqlError(QStringLiteral("DisplayModel.FetchKey"), *m_keyQuery);
            m_keyQuery.reset();
            return QVariant();
        }
    }
    m_keyQuery->bindValue(0, rowId);
    QVariant key;
    // An entry that vanished from the table without a signal reads as NULL: the search
    // still ends, and the next requery repairs the view.
    if (m_keyQuery->exec() && m_keyQuery->next())
        key = m_keyQuery->value(0);
    else if (m_keyQuery->lastError().isValid())
        logSqlError(QStringLiteral("DisplayModel.FetchKey"), *m_keyQuery);
    m_keyQuery->finish();
    // Emptied as a whole when full, which bounds the memory without tracking use; a key needed
    // again is simply read again.
    if (m_keys.size() >= KeyCacheCapacity)
        m_keys.clear();
    m_keys.insert(rowId, key);
    return key;
}

// The key query has the sort column in its text and is bound to a connection, so it goes whenever
// the field or the database changes.
void DisplayModel::forgetKeys() const
{
    m_keys.clear();
    m_keyQuery.reset();
}

void DisplayModel::forgetTimeKeys()
{
    m_timeKeyed = false;
    m_timeKeys.clear();
    m_timeKeys.shrink_to_fit();
    m_irregularKeys.clear();
}

// Expects the rowid in m_rowIds and a slot in m_timeKeys at pos already; callers insert a 0 first
// and have it overwritten here. A key that has become regular also removes its old irregular
// value.
void DisplayModel::setTimeKey(int pos, const SortKey& key)
{
    if (!m_timeKeyed)
        return;
    const qint64 rowId = m_rowIds[static_cast<size_t>(pos)];
    m_timeKeys[static_cast<size_t>(pos)] = key.packed;
    if (key.packed == timekey::Irregular)
        m_irregularKeys.insert(rowId, key.stored);
    else
        m_irregularKeys.remove(rowId);
}

void DisplayModel::eraseRow(int pos)
{
    // Read before the erase, since the irregular key is filed under it.
    const qint64 rowId = m_rowIds[static_cast<size_t>(pos)];
    m_rowIds.erase(m_rowIds.begin() + pos);
    if (m_timeKeyed) {
        m_timeKeys.erase(m_timeKeys.begin() + pos);
        m_irregularKeys.remove(rowId);
    }
}

// Finds the first row that does not sort before the key, or the row count when there is none. With
// skip set, that row is treated as absent and the result is the row number after the move: of 5
// rows with skip 1, positions 0 to 3 stand for rows 0, 2, 3 and 4.
int DisplayModel::insertionPosition(const SortKey& key, qint64 rowId, int skip) const
{
    const int count = rowCount() - (skip >= 0 ? 1 : 0);
    auto actual = [skip](int i) { return (skip >= 0 && i >= skip) ? i + 1 : i; };
    // New and freshly spotted entries usually belong at the end in time order.
    if (count == 0 || compareWithRow(key, rowId, actual(count - 1)) > 0)
        return count;
    int low = 0;
    int high = count - 1; // the answer is in [low, high]
    while (low < high) {
        const int mid = low + (high - low) / 2;
        // For key 25 among 10, 20, 30, 40: mid 1 holds 20, so low becomes 2; mid 2 holds 30, so
        // high becomes 2, and 2 is the answer.
        if (compareWithRow(key, rowId, actual(mid)) > 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// Finds a shown row by the key it was sorted under, so the record must be the one from before the
// change.
int DisplayModel::locate(const SpotRecord& record) const
{
    const int pos = insertionPosition(sortKeyOf(record), record.rowId);
    if (pos < rowCount() && m_rowIds[static_cast<size_t>(pos)] == record.rowId)
        return pos;
    // The caller's "before" did not sort where the row is; look the slow way.
    return rowOfRowId(record.rowId);
}

// Compares two keys in hand where neither has a row yet. It must order them as compareWithRow
// does, or a held run would be out of order once appended.
int DisplayModel::compareKeys(const SortKey& a, qint64 aRowId, const SortKey& b, qint64 bRowId) const
{
    const int c = m_timeKeyed ? timekey::compare(a.packed, a.stored, b.packed, b.stored)
                              : spotorder::compareStored(m_sortField, a.stored, b.stored);
    if (c != 0)
        return c;
    return aRowId < bRowId ? -1 : (aRowId > bRowId ? 1 : 0);
}

// Takes an entry into the held tail when it sorts after the last held entry, or after the last row
// if none is held. The tail is thus ascending and can be appended unsearched. False tells
// insertRow to place the entry itself.
bool DisplayModel::holdForTail(const SpotRecord& entry, const SortKey& key)
{
    if (!m_batching)
        return false;
    if (!m_pendingTail.empty()) {
        if (compareKeys(key, entry.rowId, m_pendingKeys.back(), m_pendingTail.back().rowId) > 0) {
            m_pendingTail.push_back(entry);
            m_pendingKeys.push_back(key);
            return true;
        }
        // It belongs among rows already shown or held: the run so far goes out first.
        flushPending();
        return false;
    }
    // Zero means that the entry is the last row itself; insertRow then refreshes that row instead
    // of adding a second one.
    if (rowCount() > 0 && compareWithRow(key, entry.rowId, rowCount() - 1) <= 0)
        return false;
    m_pendingTail.push_back(entry);
    m_pendingKeys.push_back(key);
    return true;
}

// Appends the held run under one insert signal. Afterwards the row count covers the entries that
// were held, so positions can be searched again.
void DisplayModel::flushPending()
{
    if (m_pendingTail.empty())
        return;
    const int first = rowCount();
    const int count = static_cast<int>(m_pendingTail.size());
    beginInsertRows(QModelIndex(), first, first + count - 1);
    m_rowIds.reserve(m_rowIds.size() + m_pendingTail.size());
    if (m_timeKeyed)
        m_timeKeys.reserve(m_rowIds.capacity());
    for (int i = 0; i < count; ++i) {
        const SpotRecord& entry = m_pendingTail[size_t(i)];
        m_rowIds.push_back(entry.rowId);
        if (m_timeKeyed)
            m_timeKeys.push_back(0);
        setTimeKey(first + i, m_pendingKeys[size_t(i)]);
        remember(entry);
    }
    // Emptied before endInsertRows, whose listeners may call back into the model and must not find
    // the same entries still held.
    dropPending();
    endInsertRows();
}

void DisplayModel::dropPending()
{
    m_pendingTail.clear();
    m_pendingKeys.clear();
}

// A flag and not a count: batches do not nest, and the first endBatch ends the holding.
void DisplayModel::beginBatch()
{
    m_batching = true;
}

void DisplayModel::endBatch()
{
    // Cleared first, so that changes arriving while the flushes signal go out directly. Appending
    // the tail shifts no earlier row, so the noted row numbers still hold for flushChanged.
    m_batching = false;
    flushPending();
    flushChanged();
}

// The noted number is valid only while rows keep their places; code that inserts, removes or moves
// rows above the end calls flushChanged beforehand.
void DisplayModel::noteRowChanged(int row)
{
    if (!m_batching) {
        Q_EMIT dataChanged(index(row, 0), index(row, SpotFieldCount - 1));
        return;
    }
    m_changedRows.push_back(row);
}

void DisplayModel::flushChanged()
{
    if (m_changedRows.empty())
        return;
    std::vector<int> rows;
    // Taken out before signalling, so that a listener noting further changes does not alter the
    // list being walked.
    rows.swap(m_changedRows);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (size_t first = 0; first < rows.size();) {
        size_t last = first;
        // Extends the run while the numbers are consecutive: 5, 3, 4, 4, 9 becomes 3, 4, 5, 9 and
        // goes out as two signals, rows 3 to 5 and row 9.
        while (last + 1 < rows.size() && rows[last + 1] == rows[last] + 1)
            ++last;
        Q_EMIT dataChanged(index(rows[first], 0), index(rows[last], SpotFieldCount - 1));
        first = last + 1;
    }
}

void DisplayModel::insertRow(const SpotRecord& entry)
{
    const SortKey key = sortKeyOf(entry);
    if (holdForTail(entry, key))
        return;
    const int pos = insertionPosition(key, entry.rowId);
    // The entry is already shown, for instance because a requery read it before its signal came;
    // its key and record are refreshed.
    if (pos < rowCount() && m_rowIds[static_cast<size_t>(pos)] == entry.rowId) {
        setTimeKey(pos, key);
        remember(entry);
        noteRowChanged(pos);
        return;
    }
    // Rows from pos on shift: the changes noted so far go out by the old numbers.
    if (pos < rowCount())
        flushChanged();
    beginInsertRows(QModelIndex(), pos, pos);
    m_rowIds.insert(m_rowIds.begin() + pos, entry.rowId);
    if (m_timeKeyed)
        m_timeKeys.insert(m_timeKeys.begin() + pos, 0);
    setTimeKey(pos, key);
    remember(entry);
    endInsertRows();
}

void DisplayModel::onEntryAdded(const SpotRecord& entry)
{
    // The columns take the entry whether or not it passes the filter, since later filters are
    // answered from them.
    m_columns->addEntry(entry);
    if (m_filter.matches(entry))
        insertRow(entry);
}

// Matching before and after against the filter decides the outcome: the row appears, goes, moves
// or is repainted in place, or nothing is shown of it.
void DisplayModel::onEntryChanged(const SpotRecord& before, const SpotRecord& after)
{
    m_columns->changeEntry(before, after);
    // The changed entry may be one held back, and the rows it moves among must be complete.
    flushPending();
    const int oldPos = m_filter.matches(before) ? locate(before) : -1;
    const bool stays = m_filter.matches(after);
    // The cached record and key are those from before the change. They go after locate has found
    // the old row and before the new place is searched.
    m_cache.remove(before.rowId);
    m_keys.remove(before.rowId);
    if (oldPos < 0) {
        if (stays)
            insertRow(after);
        return;
    }
    // A changed rowid is handled as a removal and an insertion, because the caches and irregular
    // keys are filed by rowid.
    if (!stays || after.rowId != before.rowId) {
        flushChanged();
        beginRemoveRows(QModelIndex(), oldPos, oldPos);
        eraseRow(oldPos);
        endRemoveRows();
        if (stays)
            insertRow(after);
        return;
    }
    const SortKey key = sortKeyOf(after);
    // The old row is skipped, as it still stands at its former place and would break the order the
    // search relies on.
    const int newPos = insertionPosition(key, after.rowId, oldPos);
    remember(after);
    if (newPos != oldPos) {
        flushChanged();
        // Qt counts the destination before the row is taken out: a move from 2 to 5 passes 6, a
        // move from 5 to 2 passes 2.
        beginMoveRows(QModelIndex(), oldPos, oldPos, QModelIndex(), newPos > oldPos ? newPos + 1 : newPos);
        moveElement(m_rowIds, oldPos, newPos);
        if (m_timeKeyed)
            moveElement(m_timeKeys, oldPos, newPos);
        // Comes after both lists have moved, because setTimeKey reads the rowid at newPos.
        setTimeKey(newPos, key);
        endMoveRows();
    } else {
        setTimeKey(newPos, key);
    }
    // A move alone does not tell views that the values changed, so the row is reported under its
    // new number as well.
    noteRowChanged(newPos);
}

void DisplayModel::onEntriesReset()
{
    requery();
}

// Logs the driver's native code as the error number, or 0 when that text is not a number. Without
// an error log it does nothing.
void DisplayModel::logSqlError(const QString& procedure, const QSqlQuery& query) const
{
    if (!m_errorLog)
        return;
    const QSqlError error = query.lastError();
    bool numeric = false;
    const int number = error.nativeErrorCode().toInt(&numeric);
    m_errorLog->logError(numeric ? number : 0, procedure, error.text());
}

} // namespace tallyburn
