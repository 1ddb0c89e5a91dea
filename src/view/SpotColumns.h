#pragma once

#include "spots/SpotRecord.h"
#include "view/FilterExpression.h"
#include "view/ViewRows.h"

#include <QByteArray>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyburn {

// The fields that filters and sorts use, of every entry of table Spots, held in memory as
// compact columns in rowid order: small texts (band, mode, origin, the flags, the DXCC
// prefix) as codes into a dictionary of the stored texts, the callsign as an id into a
// shared pool of the distinct callsigns, the frequency as a double, the three times packed
// as TimeSortKey packs them. A filter or sort change is then a scan of these columns and a
// sort of packed keys instead of a pass over the whole table in SQLite.
//
// The columns hold what the file holds, not what an entry reads back as: an odd text
// another program wrote stays that text, so the rows selected and their order are exactly
// those of the SQL requery. A filter on a field not held here (Source, Notes, Network,
// Index), or on a column whose stored values do not fit (a blob, too many distinct texts),
// cannot be evaluated here; select() then says so and SQL answers.
//
// load() reads every entry once; the store's notices keep the columns in step.
class SpotColumns {
public:
    SpotColumns();

    // Reads every entry of the file; false with `error` set when the read fails, and the
    // columns are then empty and not loaded.
    bool load(const QSqlDatabase& database, QString* error);
    // The same in slices of `rows` entries in rowid order, one call each, so that the event
    // loop runs between them; the notices of entries not yet read are left to their slice.
    enum class LoadProgress { More, Done, Failed };
    void beginLoad();
    LoadProgress loadSlice(const QSqlDatabase& database, int rows, QString* error);
    bool isLoading() const { return m_loading; }
    void clear();
    bool isLoaded() const { return m_loaded; }
    qsizetype size() const { return qsizetype(m_rowIds.size()); }

    // As the store wrote them: every field of a new entry, only the fields that differ in
    // a changed one (the store leaves the others as they are in the file).
    void addEntry(const SpotRecord& entry);
    void changeEntry(const SpotRecord& before, const SpotRecord& after);

    // Whether select() can evaluate this filter in memory.
    bool canEvaluate(const FilterExpression& filter) const;
    // The entries that pass, in `sortField` order (ascending, ties by rowid), with the
    // packed keys in the time orders; nullopt when the filter cannot be evaluated here.
    std::optional<ViewRows> select(const FilterExpression& filter, SpotField sortField) const;
    // The same for entries another way selected (`rowIds` ascending): sorted here, nullopt
    // when one of them is not held.
    std::optional<ViewRows> sortRows(const std::vector<qint64>& rowIds, SpotField sortField) const;

    // What the columns take in memory, their dictionaries included.
    size_t memoryBytes() const;

private:
    using Node = FilterExpression::Node;
    enum class Kind { None, Coded8, Coded16, Callsign, Frequency, Time };

    // Distinct stored texts of one small column; code 0 is NULL.
    class Dictionary {
    public:
        explicit Dictionary(int capacity = 255) : m_capacity(capacity) {}
        // The code of that text, added when new; -1 when the dictionary is full.
        int codeOf(const char* bytes, int size);
        const QByteArray& textOf(int code) const { return m_texts[size_t(code - 1)]; }
        int count() const { return int(m_texts.size()) + 1; } // NULL included
        void clear();
        size_t memoryBytes() const;

    private:
        int m_capacity;
        std::vector<QByteArray> m_texts;
        std::array<quint16, 256> m_oneByte{}; // the code of each one-byte text, 0 when none yet
        QHash<quint64, int> m_short;          // texts of up to seven bytes, packed with their size
        QHash<QByteArray, int> m_longer;
    };

    // The distinct callsigns in one pool; id 0 is NULL. Their order without case is
    // ranked lazily, merging in the callsigns new since the last ranking.
    class CallsignPool {
    public:
        CallsignPool();
        quint32 idOf(const char* bytes, int size);
        void reserve(size_t ids);
        std::string_view textOf(quint32 id) const;
        quint32 count() const { return quint32(m_offsets.size()); } // NULL included
        // Rank of every id in the order SQLite's NOCASE gives (equal ranks for texts that
        // compare equal); rank 0 is NULL.
        const std::vector<quint32>& ranks() const;
        quint32 rankCount() const { return m_rankCount; }
        void clear();
        size_t memoryBytes() const;

    private:
        void grow();
        // Negative, zero or positive as SQLite's NOCASE orders the two texts.
        int compare(quint32 a, quint32 b) const;
        void rankAll() const;

        std::string m_pool;
        std::vector<quint32> m_offsets;  // start of each id's text in m_pool; size()+1 ends
        std::vector<quint32> m_slots;    // open addressing: id, 0 when free
        std::vector<quint64> m_prefixes; // the first eight bytes of each, case folded
        mutable std::vector<quint32> m_sorted;
        mutable std::vector<quint32> m_rank;
        mutable quint32 m_rankCount = 1;
    };

    struct Column {
        Kind kind = Kind::None;
        int slot = -1; // index into the vectors of its kind
    };

    static const std::array<Column, SpotFieldCount>& layout();
    size_t findPosition(qint64 rowId) const;
    void insertAt(size_t pos, qint64 rowId);
    // Sets one field at a position from what SQLite holds or would hold.
    void setText(SpotField field, size_t pos, const char* bytes, int size, bool isNull);
    void setTime(SpotField field, size_t pos, qint64 key, const QVariant& irregular);
    void storeField(SpotField field, size_t pos, const QVariant& value);
    void disable(SpotField field) { m_held[size_t(field)] = false; }

    int codeAt(SpotField field, size_t pos) const;
    int dictionarySize(SpotField field) const;
    // The stored text of a code (dictionary columns and Callsign).
    std::string_view dictionaryText(SpotField field, int code) const;
    // A filter made ready for the columns: its literals as stored bytes and packed times.
    struct Plan {
        const std::vector<Node>& nodes;
        std::vector<QByteArray> texts;
        std::vector<qint64> times;
    };
    // The one dictionary field every comparison under the node compares (constants do not
    // count): its number, -1 when there is no comparison, -2 when there are several fields
    // or one without a dictionary.
    int singleDictionaryField(const Plan& plan, int node) const;
    bool evaluateOnCode(const Plan& plan, int node, int code) const;
    void evaluate(const Plan& plan, int node, std::vector<quint8>& out) const;
    void evaluateCompare(const Plan& plan, int node, std::vector<quint8>& out) const;
    void applyTable(SpotField field, const std::vector<quint8>& table, std::vector<quint8>& out) const;
    std::vector<quint32> sortPositions(std::vector<quint32> positions, SpotField sortField) const;
    ViewRows rowsAt(const std::vector<quint32>& positions, SpotField sortField) const;
    // Every entry in that order, kept from one call to the next: the entries added or
    // changed meanwhile are sorted alone and merged in. Null when the order cannot be kept
    // that way (a time of another shape in that column).
    const std::vector<quint32>* sortedOrder(SpotField sortField) const;
    struct SortedOrder;
    SortedOrder* orderOf(SpotField field) const;
    void markUnsorted(SortedOrder& order, size_t pos) const;

    bool m_loaded = false;
    bool m_loading = false;
    bool m_readToEnd = false;
    qint64 m_frontier = 0; // while loading: the last rowid read
    std::array<bool, SpotFieldCount> m_held{};
    std::vector<qint64> m_rowIds;
    std::vector<quint32> m_callsigns;
    CallsignPool m_callsignPool;
    std::vector<double> m_frequencies; // NaN for NULL, as SQLite stores a NaN
    std::array<std::vector<qint64>, 3> m_times;
    std::array<QHash<qint64, QVariant>, 3> m_irregularTimes; // by rowid
    std::vector<std::vector<quint8>> m_codes8;
    std::vector<Dictionary> m_dictionaries8;
    std::vector<quint16> m_codes16;
    Dictionary m_dictionary16{65535};
    // One for each sort order: the three times and Callsign.
    struct SortedOrder {
        bool valid = false;
        std::vector<quint32> positions;
        std::vector<quint32> unsorted;
        std::vector<quint8> isUnsorted;
    };
    mutable std::array<SortedOrder, 4> m_orders;
};

} // namespace tallyburn
