/*
 * Keeps the spot table in memory as parallel columns in rowid order, so that filters and sorts by
 * a time or the callsign run without SQL. One position indexes every column; texts are held as
 * dictionary codes, times as integer keys, and NULL as code 0, a null key or NaN. beginLoad() and
 * repeated loadSlice() calls fill the columns, after which addEntry() and changeEntry() keep them
 * current. select() evaluates a filter into one byte per position, orders the positions that pass
 * and turns them into rowids. Sorted orders are cached in m_orders and repaired after changes.
 */
#include "view/SpotColumns.h"

#include "common/sqlite/SqliteStatement.h"
#include "spots/SpotSchema.h"
#include "view/SpotValueOrder.h"
#include "view/TimeSortKey.h"

#include <QStringList>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace tallyburn {

namespace {

constexpr double NullFrequency = std::numeric_limits<double>::quiet_NaN();

// Takes the sign of a three-way comparison of the stored value with the literal, in that order: -1
// passes Less, 0 passes Equal and 1 passes Greater.
bool passes(FilterExpression::Op op, int c)
{
    switch (op) {
    case FilterExpression::Op::Equal:
        return c == 0;
    case FilterExpression::Op::Less:
        return c < 0;
    case FilterExpression::Op::Greater:
        return c > 0;
    }
    return false;
}

// The view borrows the bytes, so the array has to outlive it unchanged.
std::string_view viewOf(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

// Sorts `values` stably by `keys` (both reordered), least significant digit first.
void radixSort(std::vector<quint64>& keys, std::vector<quint32>& values)
{
    const size_t n = keys.size();
    // With no keys minmax_element would return the end iterator, which must not be dereferenced.
    if (n < 2)
        return;
    const auto [low, high] = std::minmax_element(keys.begin(), keys.end());
    const quint64 least = *low;
    // Sorting the distance from the least key rather than the key itself leaves fewer bits to go
    // through when the keys lie close together.
    const quint64 range = *high - least;
    // Equal keys are in order already, and a range of 0 has no bits, which would make the division
    // by the number of passes below a division by zero.
    if (range == 0)
        return;
    // As few passes as digits of at most 13 bits allow: a month of times is two.
    const int bits = int(std::bit_width(range));
    // Both divisions round up. A range of 27 bits gives (27 + 12) / 13 = 3 passes of (27 + 2) / 3
    // = 9 bits; 26 bits give 2 passes of 13.
    const int passes = (bits + 12) / 13;
    const int digit = (bits + passes - 1) / passes;
    const quint64 Mask = (quint64(1) << digit) - 1;
    std::vector<quint64> keysOut(n);
    std::vector<quint32> valuesOut(n);
    std::vector<quint32> counts(Mask + 1);
    for (int shift = 0; shift < bits; shift += digit) {
        std::fill(counts.begin(), counts.end(), 0);
        for (size_t i = 0; i < n; ++i)
            ++counts[((keys[i] - least) >> shift) & Mask];
        // Turns the counts into the first output index of each digit value: counts of 3, 0 and 2
        // become 0, 3 and 3.
        quint32 sum = 0;
        for (quint32& c : counts) {
            const quint32 here = c;
            c = sum;
            sum += here;
        }
        // Going forward and advancing the index after each placement keeps keys with the same
        // digit in their order. The later passes depend on this, as does the promise that ties
        // stay as they came.
        for (size_t i = 0; i < n; ++i) {
            const quint32 at = counts[((keys[i] - least) >> shift) & Mask]++;
            keysOut[at] = keys[i];
            valuesOut[at] = values[i];
        }
        // Swapping after each pass leaves the result in the caller's vectors whether the number of
        // passes is odd or even.
        keys.swap(keysOut);
        values.swap(valuesOut);
    }
}

} // namespace

// --- Dictionary ---

int SpotColumns::Dictionary::codeOf(const char* bytes, int size)
{
    // Stores a new text and returns its code, which is its place counted from 1, so that 0 stays
    // free for NULL. A full dictionary gives -1, on which setText() disables the column. Codes
    // tell case apart: two spellings of one word get two codes, and the case-blind comparison
    // happens later, in evaluateOnCode().
    const auto add = [this, bytes, size]() -> int {
        if (int(m_texts.size()) >= m_capacity)
            return -1;
        m_texts.emplace_back(bytes, size);
        return int(m_texts.size());
    };
    // One-byte texts skip hashing: the byte itself picks the table entry, where 0 means not seen
    // yet.
    if (size == 1) {
        quint16& known = m_oneByte[static_cast<unsigned char>(bytes[0])];
        if (known == 0) {
            const int code = add();
            if (code < 0)
                return -1;
            known = quint16(code);
        }
        return known;
    }
    // Up to seven bytes fit into one integer key with the length in the top byte. The text AB
    // packs as 2 in the top byte, 0x42 in the second lowest and 0x41 in the lowest. The length
    // keeps texts apart that differ just by trailing zero bytes, and gives the empty text a code
    // of its own, distinct from NULL.
    if (size < 8) {
        quint64 packed = quint64(size) << 56;
        for (int i = 0; i < size; ++i)
            packed |= quint64(static_cast<unsigned char>(bytes[i])) << (8 * i);
        const auto it = m_short.constFind(packed);
        if (it != m_short.constEnd())
            return *it;
        const int code = add();
        if (code > 0)
            m_short.insert(packed, code);
        return code;
    }
    // The lookup wraps the caller's bytes without copying them. The key inserted below is the
    // dictionary's own copy instead, because the caller's bytes need not last beyond this call.
    const auto it = m_longer.constFind(QByteArray::fromRawData(bytes, size));
    if (it != m_longer.constEnd())
        return *it;
    const int code = add();
    if (code > 0)
        m_longer.insert(m_texts.back(), code);
    return code;
}

// Codes handed out earlier lose their meaning here, so the column that holds them has to be
// emptied along with the dictionary, as SpotColumns::clear() does.
void SpotColumns::Dictionary::clear()
{
    m_texts.clear();
    m_oneByte.fill(0);
    m_short.clear();
    m_longer.clear();
}

size_t SpotColumns::Dictionary::memoryBytes() const
{
    // An estimate: heap and hash overhead enter as flat allowances per text and per hash entry.
    size_t bytes = sizeof(*this) + m_texts.capacity() * sizeof(QByteArray);
    for (const QByteArray& text : m_texts)
        bytes += size_t(text.capacity()) + 16;
    return bytes + size_t(m_short.size() + m_longer.size()) * 32;
}

// --- CallsignPool ---

SpotColumns::CallsignPool::CallsignPool()
{
    clear();
}

void SpotColumns::CallsignPool::clear()
{
    m_pool.clear();
    m_pool.shrink_to_fit();
    m_offsets.assign(1, 0); // id 0, NULL, has no text
    m_prefixes.assign(1, 0);
    // The size has to stay a power of two, because a slot is found by masking the hash with size -
    // 1. A slot of 0 means free, which works because id 0 is never put into the table.
    m_slots.assign(1024, 0);
    m_sorted.clear();
    m_rank.clear();
    m_rankCount = 1;
}

// A text ends where the next id's text begins, or at the end of the pool for the newest id. The
// view points into the pool and may dangle once idOf() appends another text.
std::string_view SpotColumns::CallsignPool::textOf(quint32 id) const
{
    if (id == 0)
        return {};
    const quint32 begin = m_offsets[id];
    const quint32 end = id + 1 < m_offsets.size() ? m_offsets[id + 1] : quint32(m_pool.size());
    return std::string_view(m_pool.data() + begin, end - begin);
}

quint32 SpotColumns::CallsignPool::idOf(const char* bytes, int size)
{
    const std::string_view text(bytes, size_t(size));
    // Packs the first eight bytes, case folded and padded with zeros, with the first byte highest,
    // so that comparing two such integers orders the texts by their beginnings. Spellings that
    // differ only in case share a prefix but still get separate ids, as the lookup below compares
    // the exact text.
    quint64 prefix = 0;
    for (int i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < size ? spotorder::foldNoCase(static_cast<unsigned char>(bytes[i])) : 0);
    const size_t mask = m_slots.size() - 1;
    size_t slot = qHash(QByteArrayView(bytes, size)) & mask;
    // Linear probing: a taken slot with another text sends the search to the next one, wrapping at
    // the end. It stops because at least about half the slots are kept free.
    while (m_slots[slot] != 0) {
        const quint32 there = m_slots[slot];
        // The prefix is compared first, so most mismatches are settled without reading the pool.
        if (m_prefixes[there] == prefix && textOf(there) == text)
            return there;
        slot = (slot + 1) & mask;
    }
    // The entry for id 0 makes the size of m_offsets the next free id. The offset has to be noted
    // before the text is appended, while the pool's end is still where the text will start.
    const auto id = quint32(m_offsets.size());
    m_offsets.push_back(quint32(m_pool.size()));
    m_pool.append(text);
    m_prefixes.push_back(prefix);
    m_slots[slot] = id;
    // With 1024 slots the table doubles when the 512th callsign arrives, as m_offsets then has 513
    // entries.
    if (m_offsets.size() * 2 > m_slots.size())
        grow();
    return id;
}

void SpotColumns::CallsignPool::reserve(size_t ids)
{
    // Sized once for as many callsigns as entries, so that no slice of a load rehashes.
    size_t wanted = m_slots.size();
    // For 1000 ids at least 2002 slots are wanted, so 1024 doubles once to 2048.
    while (wanted < ids * 2 + 2)
        wanted *= 2;
    if (wanted > m_slots.size()) {
        // grow() doubles the table and refills it from the stored texts, so half the wanted size
        // is set here and the old slots can be dropped.
        m_slots.assign(wanted / 2, 0);
        grow();
    }
}

// Places the ids anew by hashing their texts. The ids themselves stay the same, so codes already
// stored in the callsign column remain valid. The texts are known to differ, so a free slot is all
// that has to be found.
void SpotColumns::CallsignPool::grow()
{
    std::vector<quint32> table(m_slots.size() * 2, 0);
    const size_t mask = table.size() - 1;
    for (quint32 id = 1; id < m_offsets.size(); ++id) {
        const std::string_view text = textOf(id);
        size_t slot = qHash(QByteArrayView(text.data(), qsizetype(text.size()))) & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = id;
    }
    m_slots.swap(table);
}

// Orders two ids without case. The folded prefix decides for most pairs, and the whole text is
// read just when the first eight bytes agree. The result is 0 for spellings that differ only in
// case.
int SpotColumns::CallsignPool::compare(quint32 a, quint32 b) const
{
    if (m_prefixes[a] != m_prefixes[b])
        return m_prefixes[a] < m_prefixes[b] ? -1 : 1;
    return spotorder::compareNoCase(textOf(a), textOf(b));
}

void SpotColumns::CallsignPool::rankAll() const
{
    // Radix by the folded prefix, then the few runs that share one by the whole text.
    std::vector<quint64> keys(m_prefixes.begin() + 1, m_prefixes.end());
    std::vector<quint32> ids(keys.size());
    // Ids start at 1 here, as NULL is not ranked among the texts and keeps rank 0.
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = quint32(i + 1);
    radixSort(keys, ids);
    for (size_t i = 0; i < ids.size();) {
        size_t j = i + 1;
        while (j < ids.size() && keys[j] == keys[i])
            ++j;
        if (j - i > 1)
            std::sort(ids.begin() + qsizetype(i), ids.begin() + qsizetype(j), [this](quint32 a, quint32 b) {
                return spotorder::compareNoCase(textOf(a), textOf(b)) < 0;
            });
        i = j;
    }
    m_sorted.swap(ids);
}

// Gives each id a rank such that comparing ranks equals comparing callsigns without case. The
// ranking is kept until new ids appear. The reference is to that kept vector, whose contents
// change when a later call ranks again.
const std::vector<quint32>& SpotColumns::CallsignPool::ranks() const
{
    const quint32 ids = count();
    if (m_rank.size() == ids)
        return m_rank;
    const auto ranked = quint32(std::max<size_t>(m_rank.size(), 1));
    // Counts the ids without a rank. With 1000 ranked, 200 new ones are merged in (800 is not
    // above 1000), while 300 new ones cause a full ranking (1200 is).
    if ((ids - ranked) * 4 > ranked) {
        rankAll();
    } else {
        // A few callsigns new since the last ranking: merged in, not sorted again.
        std::vector<quint32> fresh(ids - ranked);
        for (quint32 i = 0; i < fresh.size(); ++i)
            fresh[i] = ranked + i;
        const auto less = [this](quint32 a, quint32 b) { return compare(a, b) < 0; };
        std::sort(fresh.begin(), fresh.end(), less);
        std::vector<quint32> merged(m_sorted.size() + fresh.size());
        std::merge(m_sorted.begin(), m_sorted.end(), fresh.begin(), fresh.end(), merged.begin(), less);
        m_sorted.swap(merged);
    }
    // Ranks are dense and start at 1. Ids that compare equal share a rank, so callsigns differing
    // only in case tie and fall back to rowid order when rows are sorted.
    m_rank.assign(ids, 0);
    quint32 rank = 0;
    for (size_t i = 0; i < m_sorted.size(); ++i) {
        if (i == 0 || compare(m_sorted[i - 1], m_sorted[i]) != 0)
            ++rank;
        m_rank[m_sorted[i]] = rank;
    }
    m_rankCount = rank + 1;
    return m_rank;
}

size_t SpotColumns::CallsignPool::memoryBytes() const
{
    return m_pool.capacity()
           + (m_offsets.capacity() + m_slots.capacity() + m_sorted.capacity() + m_rank.capacity())
                 * sizeof(quint32)
           + m_prefixes.capacity() * sizeof(quint64);
}

// --- SpotColumns ---

const std::array<SpotColumns::Column, SpotFieldCount>& SpotColumns::layout()
{
    // Worked out once, on first use. Slots are numbered in field order within each kind and index
    // m_times or m_codes8. Callsign and DXCCPrefix are tested before the general text branch, as
    // they need wider codes than the other texts. A field that no branch takes keeps the empty
    // column and is not read from the database.
    static const std::array<Column, SpotFieldCount> columns = [] {
        std::array<Column, SpotFieldCount> c{};
        int coded = 0;
        int time = 0;
        for (int i = 0; i < SpotFieldCount; ++i) {
            const auto f = SpotField(i);
            const SpotFieldInfo& info = spotFieldInfo(f);
            if (f == SpotField::Callsign)
                c[size_t(i)] = {Kind::Callsign, 0};
            else if (f == SpotField::DXCCPrefix)
                c[size_t(i)] = {Kind::Coded16, 0};
            else if (f == SpotField::Frequency)
                c[size_t(i)] = {Kind::Frequency, 0};
            else if (info.type == SpotFieldType::DateTime)
                c[size_t(i)] = {Kind::Time, time++};
            // Free texts (Source, Notes, Network) have too many values to code, and nothing
            // sorts or filters by Index often enough to hold it.
            else if (info.type == SpotFieldType::Text && f != SpotField::Source && f != SpotField::Notes
                     && f != SpotField::Network)
                c[size_t(i)] = {Kind::Coded8, coded++};
        }
        return c;
    }();
    return columns;
}

SpotColumns::SpotColumns()
{
    int coded = 0;
    for (const Column& c : layout())
        if (c.kind == Kind::Coded8)
            ++coded;
    // The number of coded columns is fixed here. clear() empties the columns but leaves this outer
    // size, so the slots in layout() stay valid.
    m_codes8.resize(size_t(coded));
    m_dictionaries8.resize(size_t(coded));
    clear();
}

// Returns to the state before any load. A column disabled because of a value it could not hold is
// marked as held again, so the next load gives it a new chance.
void SpotColumns::clear()
{
    m_orders = {};
    m_loaded = false;
    m_loading = false;
    for (int i = 0; i < SpotFieldCount; ++i)
        m_held[size_t(i)] = layout()[size_t(i)].kind != Kind::None;
    // Capacity is given back too, and loadSlice() takes a row list that is empty and has no
    // capacity as the sign that space is still to be reserved.
    const auto release = [](auto& v) {
        v.clear();
        v.shrink_to_fit();
    };
    release(m_rowIds);
    release(m_callsigns);
    release(m_frequencies);
    release(m_codes16);
    for (auto& t : m_times)
        release(t);
    for (auto& c : m_codes8)
        release(c);
    for (auto& irregular : m_irregularTimes)
        irregular.clear();
    for (Dictionary& d : m_dictionaries8)
        d.clear();
    m_dictionary16.clear();
    m_callsignPool.clear();
}

// Runs the sliced load to its end in one call. Even without a row limit this takes two slices: the
// first reads the rows and the second finds nothing more and ranks the callsigns.
bool SpotColumns::load(const QSqlDatabase& database, QString* error)
{
    beginLoad();
    for (;;) {
        switch (loadSlice(database, std::numeric_limits<int>::max(), error)) {
        case LoadProgress::More:
            continue;
        case LoadProgress::Done:
            return true;
        case LoadProgress::Failed:
            return false;
        }
    }
}

void SpotColumns::beginLoad()
{
    clear();
    m_loading = true;
    m_readToEnd = false;
    // The least possible value, so that the first slice starts with the lowest rowid, negative
    // ones included.
    m_frontier = std::numeric_limits<qint64>::min();
}

// Reads up to `rows` further entries. More asks for another call, Done means the columns are
// usable, and Failed means they were emptied and a new beginLoad() is needed. The error pointer
// has to be valid, as a failure writes through it.
SpotColumns::LoadProgress SpotColumns::loadSlice(const QSqlDatabase& database, int rows, QString* error)
{
    if (m_loaded)
        return LoadProgress::Done;
    const auto failed = [this, error](const QString& text) {
        *error = text;
        clear();
        return LoadProgress::Failed;
    };
    if (!m_loading)
        return failed(QStringLiteral("no load was begun"));
    sqlite3* db = sqliteHandleOf(database);
    if (!db)
        return failed(QStringLiteral("the spot database is not open"));
    // Fields and names are filled in step: field i is result column i + 1, because the rowid comes
    // first.
    std::vector<SpotField> fields;
    QStringList names;
    for (int i = 0; i < SpotFieldCount; ++i) {
        if (layout()[size_t(i)].kind == Kind::None)
            continue;
        fields.push_back(SpotField(i));
        names << QLatin1Char('"') + QLatin1String(spotFieldInfo(SpotField(i)).name) + QLatin1Char('"');
    }
    if (m_rowIds.empty() && m_rowIds.capacity() == 0) {
        // The largest rowid bounds the count without a pass over the table.
        SqliteStatement bound;
        if (!bound.prepare(db, QStringLiteral("SELECT max(rowid) FROM Spots")) || !bound.next())
            return failed(bound.lastError());
        // The largest rowid may lie far above the real number of entries, so the reservation is
        // capped at 67108864; the last call gives back what stays unused.
        const auto expected = size_t(std::clamp<qint64>(bound.int64(0), 0, 1 << 26));
        const auto reserve = [expected](auto& v) { v.reserve(expected); };
        reserve(m_rowIds);
        reserve(m_callsigns);
        reserve(m_frequencies);
        reserve(m_codes16);
        for (auto& t : m_times)
            reserve(t);
        for (auto& c : m_codes8)
            reserve(c);
        m_callsignPool.reserve(expected);
    }

    // Each slice is a statement of its own, finished before the event loop runs again, so
    // that no read stays open while the recorder writes. Entries past the frontier that
    // change meanwhile are read as committed when their slice comes.
    SqliteStatement statement;
    if (!statement.prepare(
            db, QStringLiteral("SELECT rowid, %1 FROM Spots WHERE rowid > ? ORDER BY rowid LIMIT ?")
                    .arg(names.join(QStringLiteral(", "))))
        || !statement.bindInt64(1, m_frontier) || !statement.bindInt64(2, rows))
        return failed(statement.lastError());
    int read = 0;
    const std::array<Column, SpotFieldCount>& columns = layout();
    while (statement.next()) {
        ++read;
        const size_t pos = m_rowIds.size();
        const qint64 rowId = statement.int64(0);
        // Rowids arrive in ascending order, so this appends. The new position starts as NULL in
        // every column, which is why NULL values need no branch below.
        insertAt(pos, rowId);
        // addEntry() and changeEntry() compare with this: entries up to it are updated in memory,
        // later ones are left for their slice.
        m_frontier = rowId;
        for (size_t i = 0; i < fields.size(); ++i) {
            const SpotField field = fields[i];
            const int column = int(i) + 1;
            // A column can be disabled halfway through the load. It stays in the statement, so the
            // column numbers of the others do not shift.
            if (!m_held[size_t(field)])
                continue;
            const Column c = columns[size_t(field)];
            const SqliteStatement::Storage storage = statement.storage(column);
            if (c.kind == Kind::Time) {
                if (storage == SqliteStatement::Storage::Text) {
                    int size = 0;
                    const char* bytes = statement.utf8(column, &size);
                    // A time of the expected shape becomes an integer key. Any other text is kept
                    // whole beside the key, so that it can still be compared and sorted by its
                    // text.
                    const qint64 key = timekey::fromAscii(bytes, size);
                    if (key == timekey::Irregular)
                        setTime(field, pos, key, statement.value(column));
                    else
                        m_times[size_t(c.slot)][pos] = key;
                } else if (storage != SqliteStatement::Storage::Null) {
                    setTime(field, pos, timekey::Irregular, statement.value(column));
                }
            } else if (c.kind == Kind::Frequency) {
                if (storage == SqliteStatement::Storage::Integer || storage == SqliteStatement::Storage::Real)
                    m_frequencies[pos] = statement.real(column);
                else if (storage != SqliteStatement::Storage::Null)
                    disable(field); // a text or blob compares unlike any number
            } else if (storage == SqliteStatement::Storage::Text) {
                int size = 0;
                const char* bytes = statement.utf8(column, &size);
                setText(field, pos, bytes, size, false);
            } else if (storage != SqliteStatement::Storage::Null) {
                disable(field); // a blob in a text column: SQL knows how it compares
            }
        }
    }
    if (statement.failed())
        return failed(statement.lastError());
    // A full slice does not show whether more follows. With 1000 entries and 500 rows a slice, the
    // third call is the one that reads nothing and finds the end.
    if (read >= rows)
        return LoadProgress::More;
    // The callsigns are ranked in a call of their own: the longest step of the read.
    if (!m_readToEnd) {
        // The next call runs the query again before it ranks, so entries committed in between are
        // still picked up.
        m_readToEnd = true;
        return LoadProgress::More;
    }
    // Shrinking copies the columns, so it is done only for a real surplus: with 8000 entries, when
    // the capacity is above 8000 + 2000 + 1024 = 11024.
    if (m_rowIds.capacity() > m_rowIds.size() + m_rowIds.size() / 4 + 1024) {
        const auto shrink = [](auto& v) { v.shrink_to_fit(); };
        shrink(m_rowIds);
        shrink(m_callsigns);
        shrink(m_frequencies);
        shrink(m_codes16);
        for (auto& t : m_times)
            shrink(t);
        for (auto& c : m_codes8)
            shrink(c);
    }
    // Ranked now, so that the first sort by callsign does not pay for it.
    m_callsignPool.ranks();
    m_loading = false;
    m_loaded = true;
    return LoadProgress::Done;
}

// Gives the position of the rowid or, if it is not held, the place where it belongs. That may be
// the end, so callers check the bound and the rowid before they use it.
size_t SpotColumns::findPosition(qint64 rowId) const
{
    return size_t(std::lower_bound(m_rowIds.begin(), m_rowIds.end(), rowId) - m_rowIds.begin());
}

void SpotColumns::insertAt(size_t pos, qint64 rowId)
{
    // The sorted order holds positions: one in the middle moves every position after it.
    for (SortedOrder& order : m_orders) {
        // An appended entry leaves the existing positions alone and is just noted for the next
        // merge. This runs before m_rowIds grows, so pos is one past the last position at that
        // moment.
        if (pos == m_rowIds.size())
            markUnsorted(order, pos);
        else
            order.valid = false;
    }
    // Each column gets its element at the same place, otherwise the positions would stop matching.
    // Irregular times are filed by rowid and need no shifting.
    const auto at = [pos](auto& v) { return v.begin() + qsizetype(pos); };
    m_rowIds.insert(at(m_rowIds), rowId);
    m_callsigns.insert(at(m_callsigns), 0);
    m_frequencies.insert(at(m_frequencies), NullFrequency);
    m_codes16.insert(at(m_codes16), 0);
    for (auto& t : m_times)
        t.insert(at(t), timekey::Null);
    for (auto& c : m_codes8)
        c.insert(at(c), 0);
}

// Stores a text as its code, with 0 for NULL; an empty text that is not NULL gets a code of its
// own. When a dictionary is full the column is disabled rather than given a wrong code. The
// narrowing casts count on each dictionary's capacity fitting its code type.
void SpotColumns::setText(SpotField field, size_t pos, const char* bytes, int size, bool isNull)
{
    if (!m_held[size_t(field)])
        return;
    const Column c = layout()[size_t(field)];
    switch (c.kind) {
    case Kind::Callsign:
        m_callsigns[pos] = isNull ? 0 : m_callsignPool.idOf(bytes, size);
        return;
    case Kind::Coded8: {
        const int code = isNull ? 0 : m_dictionaries8[size_t(c.slot)].codeOf(bytes, size);
        if (code < 0)
            disable(field);
        else
            m_codes8[size_t(c.slot)][pos] = quint8(code);
        return;
    }
    case Kind::Coded16: {
        const int code = isNull ? 0 : m_dictionary16.codeOf(bytes, size);
        if (code < 0)
            disable(field);
        else
            m_codes16[pos] = quint16(code);
        return;
    }
    default:
        return;
    }
}

// Key and side table are changed together, so that a side table has entries just for rows whose
// key is Irregular. sortedOrder() relies on this when it takes an empty table to mean that the
// integer keys alone give the order.
void SpotColumns::setTime(SpotField field, size_t pos, qint64 key, const QVariant& irregular)
{
    const int slot = layout()[size_t(field)].slot;
    m_times[size_t(slot)][pos] = key;
    if (key == timekey::Irregular)
        m_irregularTimes[size_t(slot)].insert(m_rowIds[pos], irregular);
    else
        m_irregularTimes[size_t(slot)].remove(m_rowIds[pos]);
}

void SpotColumns::storeField(SpotField field, size_t pos, const QVariant& value)
{
    if (!m_held[size_t(field)])
        return;
    // Only times and the callsign have a cached order; for the other fields there is nothing to
    // mark.
    if (SortedOrder* order = orderOf(field))
        markUnsorted(*order, pos);
    // What the store binds: a null value as NULL, anything else as its stored form, where
    // a null text still goes in as an empty one.
    const QVariant stored = spotschema::toStored(field, value);
    const bool isNull = stored.isNull();
    switch (layout()[size_t(field)].kind) {
    case Kind::Time: {
        if (isNull) {
            setTime(field, pos, timekey::Null, QVariant());
            return;
        }
        QString text = stored.toString();
        // A null text here stands for an empty one, not for NULL, so it is made a real empty text
        // before it is kept as a time's stored value.
        if (text.isNull())
            text = QStringLiteral("");
        const qint64 key = timekey::fromText(text);
        setTime(field, pos, key, key == timekey::Irregular ? QVariant(text) : QVariant());
        return;
    }
    case Kind::Frequency:
        m_frequencies[pos] = isNull ? NullFrequency : stored.toDouble();
        return;
    case Kind::Callsign:
    case Kind::Coded8:
    case Kind::Coded16: {
        const QByteArray bytes = isNull ? QByteArray() : stored.toString().toUtf8();
        setText(field, pos, bytes.constData(), int(bytes.size()), isNull);
        return;
    }
    case Kind::None:
        return;
    }
}

// Takes in a committed entry. One whose rowid is held already is overwritten in place, so taking
// in the same entry twice does not double it.
void SpotColumns::addEntry(const SpotRecord& entry)
{
    // While loading, an entry past the frontier is read with its slice, as committed.
    if (!m_loaded && !(m_loading && entry.rowId <= m_frontier))
        return;
    const size_t pos = findPosition(entry.rowId);
    if (pos == m_rowIds.size() || m_rowIds[pos] != entry.rowId)
        insertAt(pos, entry.rowId);
    for (int i = 0; i < SpotFieldCount; ++i)
        storeField(SpotField(i), pos, entry.values[size_t(i)]);
}

// Stores just the fields that differ, so a change outside the times and the callsign leaves the
// cached orders untouched. An entry not found under its rowid, or one whose rowid changed, goes
// through addEntry() as a whole.
void SpotColumns::changeEntry(const SpotRecord& before, const SpotRecord& after)
{
    if (!m_loaded && !(m_loading && after.rowId <= m_frontier))
        return;
    const size_t pos = findPosition(after.rowId);
    if (before.rowId != after.rowId || pos == m_rowIds.size() || m_rowIds[pos] != after.rowId) {
        addEntry(after);
        return;
    }
    for (int i = 0; i < SpotFieldCount; ++i)
        if (before.values[size_t(i)] != after.values[size_t(i)])
            storeField(SpotField(i), pos, after.values[size_t(i)]);
}

// False until the load is done, and when the filter compares a field that is not held, such as
// Index or a disabled column. select() then returns nullopt.
bool SpotColumns::canEvaluate(const FilterExpression& filter) const
{
    if (!m_loaded)
        return false;
    for (const Node& node : filter.nodes())
        if (node.kind == FilterExpression::Kind::Compare && !m_held[size_t(node.field)])
            return false;
    return true;
}

int SpotColumns::codeAt(SpotField field, size_t pos) const
{
    const Column c = layout()[size_t(field)];
    switch (c.kind) {
    case Kind::Callsign:
        return int(m_callsigns[pos]);
    case Kind::Coded8:
        return m_codes8[size_t(c.slot)][pos];
    case Kind::Coded16:
        return m_codes16[pos];
    default:
        return 0;
    }
}

// Tables indexed by code are sized with this, so it has to cover code 0 for NULL as well as the
// highest code in use.
int SpotColumns::dictionarySize(SpotField field) const
{
    const Column c = layout()[size_t(field)];
    switch (c.kind) {
    case Kind::Callsign:
        return int(m_callsignPool.count());
    case Kind::Coded8:
        return m_dictionaries8[size_t(c.slot)].count();
    case Kind::Coded16:
        return m_dictionary16.count();
    default:
        return 0;
    }
}

// The view points into the dictionary and is meant for use before another text is added.
std::string_view SpotColumns::dictionaryText(SpotField field, int code) const
{
    const Column c = layout()[size_t(field)];
    switch (c.kind) {
    case Kind::Callsign:
        return m_callsignPool.textOf(quint32(code));
    case Kind::Coded8:
        return viewOf(m_dictionaries8[size_t(c.slot)].textOf(code));
    case Kind::Coded16:
        return viewOf(m_dictionary16.textOf(code));
    default:
        return {};
    }
}

// Tells whether a subtree depends on one coded field alone. The result is that field, -1 when
// there are only constants, or -2 when one table cannot answer it. Callsign = 'A' OR Callsign =
// 'B' gives Callsign; joining a comparison of DXCCPrefix or Frequency to it gives -2.
int SpotColumns::singleDictionaryField(const Plan& plan, int index) const
{
    const Node& node = plan.nodes[size_t(index)];
    switch (node.kind) {
    case FilterExpression::Kind::Constant:
        return -1;
    case FilterExpression::Kind::Compare: {
        const Kind kind = layout()[size_t(node.field)].kind;
        return (kind == Kind::Callsign || kind == Kind::Coded8 || kind == Kind::Coded16) ? int(node.field)
                                                                                         : -2;
    }
    case FilterExpression::Kind::And:
    case FilterExpression::Kind::Or:
        break;
    }
    int field = -1;
    for (const int child : node.children) {
        const int f = singleDictionaryField(plan, child);
        if (f == -2 || (f >= 0 && field >= 0 && f != field))
            return -2;
        if (f >= 0)
            field = f;
    }
    return field;
}

// Evaluates a subtree as if the entry's field held the given code. This is right only when the
// comparisons below the node are on one and the same coded field, which singleDictionaryField() or
// a single comparison node ensures.
bool SpotColumns::evaluateOnCode(const Plan& plan, int index, int code) const
{
    const Node& node = plan.nodes[size_t(index)];
    switch (node.kind) {
    case FilterExpression::Kind::Constant:
        return node.constant;
    case FilterExpression::Kind::And:
        for (const int child : node.children)
            if (!evaluateOnCode(plan, child, code))
                return false;
        return true;
    case FilterExpression::Kind::Or:
        for (const int child : node.children)
            if (evaluateOnCode(plan, child, code))
                return true;
        return false;
    case FilterExpression::Kind::Compare:
        break;
    }
    // A comparison with NULL is never true.
    if (code == 0)
        return false;
    return passes(node.op, spotorder::compareNoCase(dictionaryText(node.field, code),
                                                    viewOf(plan.texts[size_t(index)])));
}

// Looks up each entry's code in the table of answers. The table needs an element for every code in
// the column, and `out` one for every position.
void SpotColumns::applyTable(SpotField field, const std::vector<quint8>& table,
                             std::vector<quint8>& out) const
{
    const Column c = layout()[size_t(field)];
    const size_t n = m_rowIds.size();
    const quint8* pass = table.data();
    switch (c.kind) {
    case Kind::Callsign: {
        const quint32* codes = m_callsigns.data();
        for (size_t i = 0; i < n; ++i)
            out[i] = pass[codes[i]];
        return;
    }
    case Kind::Coded8: {
        const quint8* codes = m_codes8[size_t(c.slot)].data();
        for (size_t i = 0; i < n; ++i)
            out[i] = pass[codes[i]];
        return;
    }
    case Kind::Coded16: {
        const quint16* codes = m_codes16.data();
        for (size_t i = 0; i < n; ++i)
            out[i] = pass[codes[i]];
        return;
    }
    default:
        return;
    }
}

void SpotColumns::evaluateCompare(const Plan& plan, int index, std::vector<quint8>& out) const
{
    const Node& node = plan.nodes[size_t(index)];
    const Column c = layout()[size_t(node.field)];
    const size_t n = m_rowIds.size();
    switch (c.kind) {
    case Kind::Callsign:
    case Kind::Coded8:
    case Kind::Coded16: {
        // The text comparison runs once per distinct value, not once per entry: 100000 entries
        // with 40 different texts cost about 40 comparisons and 100000 lookups.
        std::vector<quint8> table(size_t(dictionarySize(node.field)));
        for (size_t code = 0; code < table.size(); ++code)
            table[code] = evaluateOnCode(plan, index, int(code));
        applyTable(node.field, table, out);
        return;
    }
    case Kind::Frequency: {
        // NaN (NULL) fails every comparison, as NULL does in SQL.
        const double literal = node.literal.toDouble();
        const double* values = m_frequencies.data();
        switch (node.op) {
        case FilterExpression::Op::Equal:
            for (size_t i = 0; i < n; ++i)
                out[i] = values[i] == literal;
            return;
        case FilterExpression::Op::Less:
            for (size_t i = 0; i < n; ++i)
                out[i] = values[i] < literal;
            return;
        case FilterExpression::Op::Greater:
            for (size_t i = 0; i < n; ++i)
                out[i] = values[i] > literal;
            return;
        }
        return;
    }
    case Kind::Time: {
        // The literal's key was worked out once in select(). Integer keys are compared directly
        // when both sides have the regular shape; if either is irregular, the stored value and the
        // literal are compared through timekey::compare().
        const qint64 literal = plan.times[size_t(index)];
        const std::vector<qint64>& keys = m_times[size_t(c.slot)];
        const QHash<qint64, QVariant>& irregular = m_irregularTimes[size_t(c.slot)];
        for (size_t i = 0; i < n; ++i) {
            const qint64 key = keys[i];
            if (key == timekey::Null) {
                out[i] = 0;
            } else if (key != timekey::Irregular && literal != timekey::Irregular) {
                out[i] = passes(node.op, key < literal ? -1 : (key > literal ? 1 : 0));
            } else {
                out[i] = passes(node.op,
                                timekey::compare(key, irregular.value(m_rowIds[i]), literal, node.literal));
            }
        }
        return;
    }
    case Kind::None:
        return;
    }
}

// Writes 1 or 0 for each position into `out`, which the caller has already sized. AND and OR nodes
// go through their children column by column instead of walking the tree for each entry.
void SpotColumns::evaluate(const Plan& plan, int index, std::vector<quint8>& out) const
{
    const Node& node = plan.nodes[size_t(index)];
    switch (node.kind) {
    case FilterExpression::Kind::Constant:
        std::fill(out.begin(), out.end(), quint8(node.constant));
        return;
    case FilterExpression::Kind::Compare:
        evaluateCompare(plan, index, out);
        return;
    case FilterExpression::Kind::And:
    case FilterExpression::Kind::Or:
        break;
    }
    const int single = singleDictionaryField(plan, index);
    if (single >= 0) {
        // A whole band, mode or origin part: one table over the dictionary, one pass.
        const auto field = SpotField(single);
        std::vector<quint8> table(size_t(dictionarySize(field)));
        for (size_t code = 0; code < table.size(); ++code)
            table[code] = evaluateOnCode(plan, index, int(code));
        applyTable(field, table, out);
        return;
    }
    const bool isAnd = node.kind == FilterExpression::Kind::And;
    bool first = true;
    std::vector<quint8> part;
    for (const int child : node.children) {
        const Node& c = plan.nodes[size_t(child)];
        if (c.kind == FilterExpression::Kind::Constant) {
            // FALSE in an AND, TRUE in an OR decides; the other constant changes nothing.
            if (c.constant != isAnd) {
                std::fill(out.begin(), out.end(), quint8(!isAnd));
                return;
            }
            continue;
        }
        // The first child that is no constant writes straight into the result; later ones go
        // through `part`, which is reused between them. Their bytes are 0 or 1, so the bitwise
        // operators below act as logical ones.
        if (first) {
            evaluate(plan, child, out);
            first = false;
            continue;
        }
        part.resize(out.size());
        evaluate(plan, child, part);
        if (isAnd)
            for (size_t i = 0; i < out.size(); ++i)
                out[i] &= part[i];
        else
            for (size_t i = 0; i < out.size(); ++i)
                out[i] |= part[i];
    }
    // Only constants that change nothing were found, so an AND comes out true and an OR false.
    if (first)
        std::fill(out.begin(), out.end(), quint8(isAnd));
}

// Orders positions by one time or callsign column. Entries that tie keep the order they came in,
// so callers pass positions in ascending order to get ties by rowid.
std::vector<quint32> SpotColumns::sortPositions(std::vector<quint32> positions, SpotField sortField) const
{
    const Column c = layout()[size_t(sortField)];
    if (c.kind == Kind::Callsign) {
        // Ranks are dense: one stable counting pass, ties staying in rowid order.
        const std::vector<quint32>& ranks = m_callsignPool.ranks();
        // Counting one place higher makes the running sums the start of each rank. Ranks 1, 0, 1
        // count as 0, 1, 2 and sum to 0, 1, 3, so rank 0 starts at index 0 and rank 1 at index 1.
        std::vector<quint32> counts(m_callsignPool.rankCount() + 1, 0);
        for (const quint32 pos : positions)
            ++counts[ranks[m_callsigns[pos]] + 1];
        for (size_t i = 1; i < counts.size(); ++i)
            counts[i] += counts[i - 1];
        std::vector<quint32> sorted(positions.size());
        for (const quint32 pos : positions)
            sorted[counts[ranks[m_callsigns[pos]]]++] = pos;
        return sorted;
    }
    const std::vector<qint64>& keys = m_times[size_t(c.slot)];
    bool irregular = false;
    std::vector<quint64> packed(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        const qint64 key = keys[positions[i]];
        irregular = irregular || key == timekey::Irregular;
        // NULL first, then the packed digits (never negative).
        packed[i] = key == timekey::Null ? 0 : quint64(key) + 1;
    }
    // The packed keys order correctly just when no irregular time is among them; one such time
    // discards them and leads to the slower comparison below.
    if (!irregular) {
        radixSort(packed, positions);
        return positions;
    }
    // Rare: a text of another shape orders by its whole text among the others.
    const QHash<qint64, QVariant>& stored = m_irregularTimes[size_t(c.slot)];
    std::stable_sort(positions.begin(), positions.end(), [&](quint32 a, quint32 b) {
        const qint64 ka = keys[a];
        const qint64 kb = keys[b];
        if (ka != timekey::Irregular && kb != timekey::Irregular)
            return ka < kb;
        return timekey::compare(ka, stored.value(m_rowIds[a]), kb, stored.value(m_rowIds[b])) < 0;
    });
    return positions;
}

// Returns nullopt when these columns cannot answer, which differs from an empty result, the answer
// that no entry matches. An invalid filter selects nothing.
std::optional<ViewRows> SpotColumns::select(const FilterExpression& filter, SpotField sortField) const
{
    if (!canEvaluate(filter))
        return std::nullopt;
    const Column sortColumn = layout()[size_t(sortField)];
    if (sortColumn.kind != Kind::Time && sortColumn.kind != Kind::Callsign)
        return std::nullopt;
    ViewRows rows;
    const std::vector<Node>& nodes = filter.nodes();
    if (!filter.isValid() || nodes.empty())
        return rows;
    const std::vector<quint32>* order = sortedOrder(sortField);
    if (filter.matchesEverything()) {
        if (order)
            return rowsAt(*order, sortField);
        std::vector<quint32> all(m_rowIds.size());
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = quint32(i);
        return rowsAt(sortPositions(std::move(all), sortField), sortField);
    }
    // Literals are converted once per node, under the node's own index, so that evaluation does
    // not repeat it for each entry. Frequency literals need no entry here; evaluateCompare() reads
    // them from the node.
    Plan plan{nodes, std::vector<QByteArray>(nodes.size()), std::vector<qint64>(nodes.size(), timekey::Null)};
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].kind != FilterExpression::Kind::Compare)
            continue;
        const Kind kind = layout()[size_t(nodes[i].field)].kind;
        if (kind == Kind::Time)
            plan.times[i] = timekey::fromStored(nodes[i].literal);
        else if (kind != Kind::Frequency)
            plan.texts[i] = nodes[i].literal.toString().toUtf8();
    }
    std::vector<quint8> pass(m_rowIds.size());
    evaluate(plan, filter.root(), pass);
    // Picking the passing positions out of the full order takes one pass and no sort, however many
    // entries the filter lets through.
    if (order) {
        // The whole file's order, kept: the rows that pass are already in it.
        std::vector<quint32> positions;
        positions.reserve(size_t(std::count(pass.begin(), pass.end(), quint8(1))));
        for (const quint32 pos : *order)
            if (pass[pos])
                positions.push_back(pos);
        return rowsAt(positions, sortField);
    }
    // Collected in ascending position, which gives sortPositions() its tie order.
    std::vector<quint32> positions;
    positions.reserve(size_t(std::count(pass.begin(), pass.end(), quint8(1))));
    for (size_t i = 0; i < pass.size(); ++i)
        if (pass[i])
            positions.push_back(quint32(i));
    // Frees the bytes before the sort allocates its own buffers.
    pass = {};
    return rowsAt(sortPositions(std::move(positions), sortField), sortField);
}

// Slots 0 to 2 belong to the three time columns and 3 to the callsign. The orders are a cache,
// which const methods may rebuild too.
SpotColumns::SortedOrder* SpotColumns::orderOf(SpotField field) const
{
    const Column c = layout()[size_t(field)];
    if (c.kind == Kind::Time)
        return &m_orders[size_t(c.slot)];
    if (c.kind == Kind::Callsign)
        return &m_orders[3];
    return nullptr;
}

// Notes that a position has to be placed anew. With 80000 entries the order is given up after
// 80000 / 8 + 1024 = 11024 such positions and built from nothing at its next use.
void SpotColumns::markUnsorted(SortedOrder& order, size_t pos) const
{
    if (!order.valid)
        return;
    if (order.isUnsorted.size() <= pos)
        order.isUnsorted.resize(std::max(pos + 1, m_rowIds.size() + 1), 0);
    // A position may be listed only once, or the merge in sortedOrder() would put its entry into
    // the result twice.
    if (order.isUnsorted[pos])
        return;
    order.isUnsorted[pos] = 1;
    order.unsorted.push_back(quint32(pos));
    // Past a point sorting everything again is the quicker way.
    if (order.unsorted.size() > m_rowIds.size() / 8 + 1024)
        order.valid = false;
}

// Returns the order of all entries for a field, building or repairing it first, or null when none
// is kept. The pointer leads into the cache, so it is meant for use before the next change to the
// entries.
const std::vector<quint32>* SpotColumns::sortedOrder(SpotField sortField) const
{
    const Column c = layout()[size_t(sortField)];
    // A time of another shape orders by its whole text: no packed order to keep.
    if (c.kind == Kind::Time && !m_irregularTimes[size_t(c.slot)].isEmpty())
        return nullptr;
    if (c.kind != Kind::Time && c.kind != Kind::Callsign)
        return nullptr;
    SortedOrder& order = *orderOf(sortField);
    if (!order.valid) {
        std::vector<quint32> all(m_rowIds.size());
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = quint32(i);
        order.positions = sortPositions(std::move(all), sortField);
        order.valid = true;
        order.unsorted.clear();
        order.isUnsorted.assign(m_rowIds.size(), 0);
        return &order.positions;
    }
    if (order.unsorted.empty())
        return &order.positions;
    // Entries added or changed since: taken out, sorted alone and merged back in.
    std::vector<quint32> kept;
    // A changed position is in the old order and is dropped here, while an added one was never in
    // it. Both are in the unsorted list, so the two parts together hold each position once.
    kept.reserve(order.positions.size());
    for (const quint32 pos : order.positions)
        if (pos >= order.isUnsorted.size() || !order.isUnsorted[pos])
            kept.push_back(pos);
    std::vector<quint32> fresh = std::move(order.unsorted);
    order.unsorted.clear();
    // The list is in order of change; ascending positions are what sortPositions() needs to break
    // ties by rowid.
    std::sort(fresh.begin(), fresh.end());
    fresh = sortPositions(std::move(fresh), sortField);
    std::vector<quint32> merged(kept.size() + fresh.size());
    if (c.kind == Kind::Time) {
        const std::vector<qint64>& keys = m_times[size_t(c.slot)];
        // Null is the least of the keys; ties in position, that is rowid, order.
        std::merge(
            kept.begin(), kept.end(), fresh.begin(), fresh.end(), merged.begin(),
            [&keys](quint32 a, quint32 b) { return keys[a] < keys[b] || (keys[a] == keys[b] && a < b); });
    } else {
        // New callsigns may shift the rank numbers but not the order of the older ones among
        // themselves, so the kept positions are still sorted under the new ranks.
        const std::vector<quint32>& ranks = m_callsignPool.ranks();
        const std::vector<quint32>& ids = m_callsigns;
        std::merge(kept.begin(), kept.end(), fresh.begin(), fresh.end(), merged.begin(),
                   [&ranks, &ids](quint32 a, quint32 b) {
                       const quint32 ra = ranks[ids[a]];
                       const quint32 rb = ranks[ids[b]];
                       return ra < rb || (ra == rb && a < b);
                   });
    }
    order.positions.swap(merged);
    // With the merge done the marks are cleared, so that a later change of the same position is
    // noted again.
    std::fill(order.isUnsorted.begin(), order.isUnsorted.end(), quint8(0));
    return &order.positions;
}

// Sorts a given set of entries, whose rowids have to be ascending: both lists are walked forward
// once. A rowid that is not held, or one that is smaller than its predecessor, gives nullopt.
std::optional<ViewRows> SpotColumns::sortRows(const std::vector<qint64>& rowIds, SpotField sortField) const
{
    const Kind kind = layout()[size_t(sortField)].kind;
    if (!m_loaded || (kind != Kind::Time && kind != Kind::Callsign))
        return std::nullopt;
    std::vector<quint32> positions;
    positions.reserve(rowIds.size());
    size_t pos = 0;
    for (const qint64 rowId : rowIds) {
        while (pos < m_rowIds.size() && m_rowIds[pos] < rowId)
            ++pos;
        if (pos == m_rowIds.size() || m_rowIds[pos] != rowId)
            return std::nullopt;
        positions.push_back(quint32(pos));
    }
    return rowsAt(sortPositions(std::move(positions), sortField), sortField);
}

// Turns ordered positions into rowids, which stay valid when positions shift. For a time sort the
// keys go along in the same order, and irregular times are added by rowid with their stored value.
ViewRows SpotColumns::rowsAt(const std::vector<quint32>& positions, SpotField sortField) const
{
    const Column sortColumn = layout()[size_t(sortField)];
    ViewRows rows;
    rows.rowIds.resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
        rows.rowIds[i] = m_rowIds[positions[i]];
    if (sortColumn.kind == Kind::Time) {
        const std::vector<qint64>& keys = m_times[size_t(sortColumn.slot)];
        const QHash<qint64, QVariant>& stored = m_irregularTimes[size_t(sortColumn.slot)];
        rows.timeKeys.resize(positions.size());
        for (size_t i = 0; i < positions.size(); ++i) {
            const qint64 key = keys[positions[i]];
            rows.timeKeys[i] = key;
            if (key == timekey::Irregular)
                rows.irregularKeys.insert(rows.rowIds[i], stored.value(rows.rowIds[i]));
        }
    }
    return rows;
}

size_t SpotColumns::memoryBytes() const
{
    // Counts capacities rather than sizes, as reserved space takes memory too. Irregular times
    // enter with a flat allowance, so the total is an estimate.
    size_t bytes = sizeof(*this) + m_rowIds.capacity() * sizeof(qint64)
                   + m_callsigns.capacity() * sizeof(quint32) + m_frequencies.capacity() * sizeof(double)
                   + m_codes16.capacity() * sizeof(quint16) + m_callsignPool.memoryBytes()
                   + m_dictionary16.memoryBytes();
    for (const auto& t : m_times)
        bytes += t.capacity() * sizeof(qint64);
    for (const auto& irregular : m_irregularTimes)
        bytes += size_t(irregular.size()) * 64;
    for (const auto& c : m_codes8)
        bytes += c.capacity();
    for (const Dictionary& d : m_dictionaries8)
        bytes += d.memoryBytes();
    for (const SortedOrder& order : m_orders)
        bytes += order.positions.capacity() * sizeof(quint32) + order.isUnsorted.capacity();
    return bytes;
}

} // namespace tallyburn
