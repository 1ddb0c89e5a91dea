#include "knowledge/dxcc/DxccResolver.h"

#include "common/ErrorLog.h"
#include "common/FileChangeWatcher.h"
#include "common/sqlite/SqliteStatement.h"
#include "links/SiblingLinks.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace tallyburn {

namespace {

const QString OpenProcedure = QStringLiteral("DXCCDatabaseModule.OpenDXCCDatabase");
const QString GetPrefixProcedure = QStringLiteral("DXCCDatabaseModule.GetPrefix");
const QString ResolveProcedure = QStringLiteral("DXCCDatabaseModule.ResolveCallsign");
const QString OriginProcedure = QStringLiteral("DXCCDatabaseModule.GetOrigin");

// The beginnings of a text up to this length are looked up in one statement; longer keys
// (none in a real country file, whose longest prefix has five characters) one by one.
constexpr int BeginningsPerStatement = 12;

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("tallyburn-dxcc-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

int errorNumber(const QSqlError& error)
{
    bool ok = false;
    const int number = error.nativeErrorCode().toInt(&ok);
    return ok ? number : -1;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Suffixes that say how or why a station operates, never where: the station keeps its home
// entity. Several are also beginnings of real prefixes (AM is Spain, LH Norway, JO Japan), so
// the shorter-part rule would move G3XYZ/AM to Spain. /M is mobile: it must not turn a mobile
// station of an entity with sub-entities (FO, JD1, 3D2) into one. /AM (aeronautical mobile)
// is kept like /MM.
bool keepsHomeEntity(const QString& part)
{
    static const QStringList designators{
        QStringLiteral("P"),   QStringLiteral("B"),   QStringLiteral("M"),    QStringLiteral("QRP"),
        QStringLiteral("MM"),  QStringLiteral("AM"),  QStringLiteral("QRPP"), QStringLiteral("LH"),
        QStringLiteral("LGT"), QStringLiteral("BCN"), QStringLiteral("JOTA"), QStringLiteral("YOTA"),
    };
    return designators.contains(part, Qt::CaseInsensitive);
}

OriginArea areaOfContinent(const QString& continent)
{
    if (continent == QLatin1String("NA") || continent == QLatin1String("SA"))
        return OriginArea::SouthAmerica; // North America outside K and VE counts as SA
    if (continent == QLatin1String("EU"))
        return OriginArea::Europe;
    if (continent == QLatin1String("AF"))
        return OriginArea::Africa;
    if (continent == QLatin1String("AS"))
        return OriginArea::Asia;
    if (continent == QLatin1String("OC"))
        return OriginArea::Oceania;
    return OriginArea::Unknown;
}

OriginArea areaOfUnitedStatesDigit(QChar digit)
{
    using A = OriginArea;
    static const A areas[10] = {A::NorthAmericaMidwest, A::NorthAmericaEast, A::NorthAmericaEast,
                                A::NorthAmericaEast,    A::NorthAmericaEast, A::NorthAmericaMidwest,
                                A::NorthAmericaWest,    A::NorthAmericaWest, A::NorthAmericaMidwest,
                                A::NorthAmericaMidwest};
    return isDigit(digit) ? areas[digit.unicode() - '0'] : A::Unknown;
}

OriginArea areaOfCanadianDigit(QChar digit)
{
    using A = OriginArea;
    static const A areas[10] = {A::Unknown,
                                A::NorthAmericaEast,
                                A::NorthAmericaEast,
                                A::NorthAmericaEast,
                                A::NorthAmericaMidwest,
                                A::NorthAmericaMidwest,
                                A::NorthAmericaMidwest,
                                A::NorthAmericaWest,
                                A::NorthAmericaMidwest,
                                A::Unknown};
    return isDigit(digit) ? areas[digit.unicode() - '0'] : A::Unknown;
}

} // namespace

namespace {

std::optional<int> zoneOf(const SqliteStatement& q, int column)
{
    if (q.isNull(column))
        return std::nullopt;
    return int(q.int64(column));
}

} // namespace

struct DxccResolver::Connection {
    QString name;
    bool dxccOpen = false;
    bool prefixOpen = false;
    bool locationOpen = false;
    bool exactOpen = false;
    bool inBatch = false;
    int longestPrefix = 0;
    int beginnings = 0; // placeholders of `prefixes`
    // Every never-seen callsign of every spot runs these, so they go to the engine directly.
    // Each gives DXCCPrefix, Location, the key and the two zones (null in a file without them).
    SqliteStatement prefixes; // the longest of up to `beginnings` beginnings
    SqliteStatement prefix;   // one beginning, for keys longer than `beginnings`
    SqliteStatement exact;
    SqliteStatement location;
    SqliteStatement begin;
    SqliteStatement commit;

    ~Connection()
    {
        if (inBatch)
            commit.runOnce();
        // The statements go before the connection they run on.
        begin.finalize();
        commit.finalize();
        prefixes.finalize();
        prefix.finalize();
        exact.finalize();
        location.finalize();
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isValid())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
};

// The three tables in memory. Locations are found by the text a key row carries, which is
// almost always the very text of the Location row; another spelling is folded as the file
// folds it.
struct DxccResolver::Tables {
    bool prefixRead = false;
    bool exactRead = false;
    bool locationRead = false;
    std::vector<KeyRow> prefixRows;
    KeyTrie prefixes;
    std::vector<KeyRow> exactRows;
    KeyTrie exactCalls;
    std::vector<QString> continents; // by location row
    KeyTrie locations;               // folded name -> location row
    QHash<QString, int> locationOfText;
};

DxccResolver::DxccResolver(ErrorLog& log, SiblingLinks& links, Storage storage)
    : m_log(log), m_links(links), m_storage(storage)
{
}

DxccResolver::~DxccResolver() = default;

bool DxccResolver::isOpen() const
{
    if (m_storage == Storage::Memory)
        return m_tables && m_connection && m_connection->dxccOpen && m_tables->prefixRead
               && m_tables->locationRead;
    return m_connection && m_connection->dxccOpen && m_connection->prefixOpen && m_connection->locationOpen;
}

std::vector<DxccResolver::NumberedEntity> DxccResolver::numberedEntities() const
{
    std::vector<NumberedEntity> entities;
    if (!m_connection || !m_connection->dxccOpen)
        return entities;
    QSqlQuery q(QSqlDatabase::database(m_connection->name, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT EntityNumber, DXCCPrefix, Entity FROM DXCC"
                               " WHERE EntityNumber > 0 ORDER BY DXCCPrefix")))
        return entities;
    while (q.next())
        entities.push_back(NumberedEntity{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return entities;
}

void DxccResolver::closeDXCCDatabase()
{
    m_watcher.reset();
    m_connection.reset();
    m_tables.reset();
    m_answers.clear();
    m_pathname.clear();
}

void DxccResolver::setFileCheckInterval(int ms)
{
    m_fileCheckInterval = ms;
    if (m_watcher)
        m_watcher->setCheckInterval(ms);
}

const DxccResolver::Answer* DxccResolver::rememberedAnswer(const QString& callsign)
{
    if (m_answers.isEmpty())
        return nullptr;
    const auto it = m_answers.constFind(callsign);
    if (it == m_answers.constEnd())
        return nullptr;
    take(it->row, it->exactCall);
    m_failed = false;
    return &*it;
}

void DxccResolver::remember(const QString& callsign, std::optional<Continent> continent)
{
    // The memory tables answer faster than a remembered answer would be found.
    if (m_failed || m_storage == Storage::Memory)
        return;
    if (m_answers.size() >= AnswersKept && !m_answers.contains(callsign))
        m_answers.clear();
    m_answers.insert(callsign, Answer{KeyRow{m_spotPrefix, m_spotLocation, m_matchedKey, m_matchedCqZone,
                                             m_matchedItuZone},
                                      m_matchedExactCall, std::move(continent)});
}

void DxccResolver::fail(int number, const QString& procedure, const QString& description, bool log)
{
    m_failed = true;
    m_lastError = procedure + QStringLiteral(": ") + description;
    if (log)
        m_log.logError(number, procedure, description);
}

bool DxccResolver::openDXCCDatabase(const QString& pathname)
{
    closeDXCCDatabase();
    m_pathname = pathname;
    if (m_storage == Storage::Memory) {
        // Followed from before the read, so that a change during it is not missed.
        m_watcher = std::make_unique<FileChangeWatcher>();
        m_watcher->setCheckInterval(m_fileCheckInterval);
        m_watcher->watch(pathname);
        QObject::connect(m_watcher.get(), &FileChangeWatcher::changed, m_watcher.get(),
                         [this] { reloadDXCCDatabase(); });
        m_tables = std::make_unique<Tables>();
    }
    m_connection = std::make_unique<Connection>();
    return openInto(pathname, *m_connection, m_tables.get(), true);
}

bool DxccResolver::reloadDXCCDatabase()
{
    if (m_storage != Storage::Memory || m_pathname.isEmpty())
        return false;
    auto connection = std::make_unique<Connection>();
    auto tables = std::make_unique<Tables>();
    // A file caught while it is replaced, or broken, must not take away tables that work.
    const bool failedBefore = m_failed;
    const QString errorBefore = m_lastError;
    if (!openInto(m_pathname, *connection, tables.get(), false)) {
        m_log.logError(-1, OpenProcedure,
                       QStringLiteral("the changed DXCC database is not read, the one read before stays: ")
                           + m_lastError);
        m_failed = failedBefore;
        m_lastError = errorBefore;
        return false;
    }
    m_connection = std::move(connection);
    m_tables = std::move(tables);
    m_answers.clear();
    m_log.logEvent(QStringLiteral("DXCC database read again: ") + m_pathname);
    return true;
}

bool DxccResolver::openInto(const QString& pathname, Connection& c, Tables* tables, bool log)
{
    c.name = nextConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), c.name);
    db.setDatabaseName(pathname);
    // Read-only: the file is shared with the prefix-display program and replaced whole by an
    // import, never changed in place. SQLite would create a missing file even so; it must not.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=200"));
    const auto refuse = [&](const QString& what, const QSqlError& error) {
        fail(errorNumber(error), OpenProcedure,
             what + QStringLiteral(" (") + pathname + QStringLiteral("): ") + error.text(), log);
        return false;
    };
    if (!QFileInfo(pathname).isFile()) {
        fail(-1, OpenProcedure, QStringLiteral("no such file ") + pathname, log);
        return false;
    }
    if (!db.open())
        return refuse(QStringLiteral("cannot open the DXCC database"), db.lastError());

    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT 1 FROM DXCC LIMIT 1")))
        return refuse(QStringLiteral("cannot open table DXCC"), probe.lastError());
    c.dxccOpen = true;

    if (!probe.exec(QStringLiteral("SELECT max(length(Prefix)) FROM Prefix")) || !probe.next())
        return refuse(QStringLiteral("cannot open table Prefix"), probe.lastError());
    c.longestPrefix = probe.value(0).toInt();
    probe.finish();
    c.beginnings = std::clamp(c.longestPrefix, 1, BeginningsPerStatement);
    QStringList marks;
    for (int i = 0; i < c.beginnings; ++i)
        marks << QStringLiteral("?");
    sqlite3* handle = sqliteHandleOf(db);
    const auto refuseStatement = [&](const QString& what, const SqliteStatement& statement) {
        fail(statement.errorCode(), OpenProcedure,
             what + QStringLiteral(" (") + pathname + QStringLiteral("): ") + statement.lastError(), log);
        return false;
    };
    // A file made by hand or by an older tool may have no zones; its rows then have none.
    const auto prepareWithZones = [handle](SqliteStatement& statement, const QString& columns,
                                           const QString& rest) {
        return statement.prepare(handle, QStringLiteral("SELECT ") + columns
                                             + QStringLiteral(", CQZone, ITUZone ") + rest)
               || statement.prepare(handle, QStringLiteral("SELECT ") + columns
                                                + QStringLiteral(", NULL, NULL ") + rest);
    };
    const QString keyColumns = QStringLiteral("DXCCPrefix, Location, Prefix");
    if (!prepareWithZones(
            c.prefixes, keyColumns,
            QStringLiteral("FROM Prefix WHERE Prefix IN (%1) ORDER BY length(Prefix) DESC LIMIT 1")
                .arg(marks.join(QLatin1Char(',')))))
        return refuseStatement(QStringLiteral("cannot open table Prefix"), c.prefixes);
    if (!prepareWithZones(c.prefix, keyColumns, QStringLiteral("FROM Prefix WHERE Prefix = ?")))
        return refuseStatement(QStringLiteral("cannot open table Prefix"), c.prefix);
    c.prefixOpen = true;
    if (tables) {
        SqliteStatement all;
        if (!prepareWithZones(all, keyColumns, QStringLiteral("FROM Prefix")))
            return refuseStatement(QStringLiteral("cannot read table Prefix"), all);
        if (!readKeys(all, tables->prefixRows, tables->prefixes))
            return refuseStatement(QStringLiteral("cannot read table Prefix"), all);
        tables->prefixRead = true;
    }

    if (!c.location.prepare(handle, QStringLiteral("SELECT Continent FROM Location WHERE Location = ?")))
        return refuseStatement(QStringLiteral("cannot open table Location"), c.location);
    c.locationOpen = true;

    // A database made by hand or by an older tool may have no exact callsigns; that is no
    // failure, the prefixes then decide alone.
    c.exactOpen = prepareWithZones(c.exact, QStringLiteral("DXCCPrefix, Location, Callsign"),
                                   QStringLiteral("FROM ExactCall WHERE Callsign = ?"));
    if (tables) {
        SqliteStatement all;
        if (c.exactOpen) {
            if (!prepareWithZones(all, QStringLiteral("DXCCPrefix, Location, Callsign"),
                                  QStringLiteral("FROM ExactCall"))
                || !readKeys(all, tables->exactRows, tables->exactCalls))
                return refuseStatement(QStringLiteral("cannot read table ExactCall"), all);
            tables->exactRead = true;
        }
        if (!all.prepare(handle, QStringLiteral("SELECT Location, Continent FROM Location")))
            return refuseStatement(QStringLiteral("cannot read table Location"), all);
        std::vector<std::pair<QString, int>> names;
        while (all.next()) {
            names.emplace_back(all.text(0), int(tables->continents.size()));
            tables->continents.push_back(all.text(1));
        }
        if (all.failed())
            return refuseStatement(QStringLiteral("cannot read table Location"), all);
        tables->locations.build(names);
        // Each location text of a key row once: a lookup then finds its continent without
        // folding the text.
        for (const std::vector<KeyRow>* rows : {&tables->prefixRows, &tables->exactRows})
            for (const KeyRow& row : *rows)
                if (!tables->locationOfText.contains(row.location))
                    tables->locationOfText.insert(row.location, tables->locations.find(row.location));
        tables->locationRead = true;
    }
    // Without them every lookup takes and drops the file's lock itself, which is slower
    // but still right.
    c.begin.prepare(handle, QStringLiteral("BEGIN"));
    c.commit.prepare(handle, QStringLiteral("COMMIT"));
    return true;
}

void DxccResolver::beginLookupBatch()
{
    if (m_storage != Storage::File || !m_connection || m_connection->inBatch
        || !m_connection->begin.isPrepared())
        return;
    m_connection->inBatch = m_connection->begin.runOnce();
}

void DxccResolver::endLookupBatch()
{
    if (!m_connection || !m_connection->inBatch)
        return;
    m_connection->inBatch = false;
    m_connection->commit.runOnce();
}

void DxccResolver::take(const KeyRow& row, bool exactCall)
{
    m_spotPrefix = row.dxccPrefix;
    m_spotLocation = row.location;
    m_matchedKey = row.key;
    m_matchedCqZone = row.cqZone;
    m_matchedItuZone = row.ituZone;
    m_matchedExactCall = exactCall;
}

void DxccResolver::getPrefix(const QString& text)
{
    if (m_tables) {
        if (!m_tables->prefixRead) {
            fail(-1, GetPrefixProcedure, QStringLiteral("the Prefix table of the DXCC database is not open"),
                 true);
            return;
        }
        const int row = m_tables->prefixes.longestPrefix(text);
        if (row != KeyTrie::NoRow)
            take(m_tables->prefixRows[size_t(row)], false);
        return;
    }
    if (!m_connection || !m_connection->prefixOpen) {
        fail(-1, GetPrefixProcedure, QStringLiteral("the Prefix table of the DXCC database is not open"),
             true);
        return;
    }
    Connection& c = *m_connection;
    const auto takeRow = [this](SqliteStatement& q) {
        take(rowOf(q), false);
        q.reset();
    };
    const auto failed = [this](SqliteStatement& q) {
        fail(q.errorCode(), GetPrefixProcedure, q.lastError(), true);
        q.reset();
    };
    // No key is longer than the longest one: the seeks for longer beginnings would all miss.
    qsizetype length = std::min<qsizetype>(text.size(), c.longestPrefix);
    for (; length > c.beginnings; --length) {
        c.prefix.reset();
        c.prefix.bindText(1, text.left(length));
        if (c.prefix.next())
            return takeRow(c.prefix);
        if (c.prefix.failed())
            return failed(c.prefix);
    }
    if (length <= 0)
        return;
    c.prefixes.reset();
    for (int i = 0; i < c.beginnings; ++i)
        if (i < length)
            c.prefixes.bindText(i + 1, text.left(i + 1));
        else
            c.prefixes.bindNull(i + 1);
    if (c.prefixes.next())
        return takeRow(c.prefixes);
    if (c.prefixes.failed())
        return failed(c.prefixes);
    c.prefixes.reset();
}

DxccResolver::KeyRow DxccResolver::rowOf(const SqliteStatement& q)
{
    return KeyRow{q.text(0), q.text(1), q.text(2), zoneOf(q, 3), zoneOf(q, 4)};
}

bool DxccResolver::readKeys(SqliteStatement& q, std::vector<KeyRow>& rows, KeyTrie& trie)
{
    std::vector<std::pair<QString, int>> keys;
    while (q.next()) {
        keys.emplace_back(q.text(2), int(rows.size()));
        rows.push_back(rowOf(q));
    }
    if (q.failed())
        return false;
    trie.build(keys);
    return true;
}

bool DxccResolver::lookupExactCallsign(const QString& callsign)
{
    if (callsign.isEmpty())
        return false;
    if (m_tables) {
        if (!m_tables->exactRead)
            return false;
        const int row = m_tables->exactCalls.find(callsign);
        if (row == KeyTrie::NoRow)
            return false;
        take(m_tables->exactRows[size_t(row)], true);
        // The key as it was asked for, as the file search answers it.
        m_matchedKey = callsign;
        return true;
    }
    if (!m_connection || !m_connection->exactOpen)
        return false;
    SqliteStatement& q = m_connection->exact;
    q.reset();
    q.bindText(1, callsign);
    const bool found = q.next();
    if (q.failed()) {
        fail(q.errorCode(), ResolveProcedure, q.lastError(), true);
        q.reset();
        return false;
    }
    if (found) {
        take(rowOf(q), true);
        m_matchedKey = callsign;
    }
    q.reset();
    return found;
}

void DxccResolver::resolveCallsign(const QString& callsign)
{
    if (rememberedAnswer(callsign))
        return;
    resolveUncached(callsign);
    remember(callsign, std::nullopt);
}

void DxccResolver::resolveUncached(const QString& callsign)
{
    m_spotPrefix.clear();
    m_spotLocation.clear();
    m_matchedKey.clear();
    m_matchedExactCall = false;
    m_matchedCqZone.reset();
    m_matchedItuZone.reset();
    m_failed = false;
    const qsizetype slash = callsign.indexOf(QLatin1Char('/'));
    const qsizetype dash = callsign.indexOf(QLatin1Char('-'));
    if (slash >= 0 && dash >= 0)
        return;
    // A whole callsign listed on its own wins over every prefix rule: =3D2AG/P is Rotuma, and
    // AH6K lives where the list says, while AH6KO stays with the prefix AH6. What follows a
    // dash (a node's or skimmer's suffix, W3LPL-2) is not part of the callsign.
    if (lookupExactCallsign(dash >= 0 ? callsign.left(dash) : callsign) || m_failed)
        return;
    if (slash < 0) {
        getPrefix(callsign);
        return;
    }
    const QString front = callsign.left(slash);
    const QString back = callsign.mid(slash + 1);

    const qsizetype second = back.indexOf(QLatin1Char('/'));
    if (second < 0) {
        resolveTwoParts(front, back, false);
        return;
    }
    // W1AW/KH6/P: without the designators what is left is an ordinary two-part call, here
    // looked up as KH6. A part left empty by a doubled slash says nothing either.
    const QStringList parts = callsign.split(QLatin1Char('/'));
    QStringList kept{parts.first()};
    for (qsizetype i = 1; i < parts.size(); ++i)
        if (!parts.at(i).isEmpty() && !keepsHomeEntity(parts.at(i)))
            kept << parts.at(i);
    if (kept.size() == 1) {
        getPrefix(front);
    } else if (kept.size() == 2) {
        resolveTwoParts(kept.at(0), kept.at(1), true);
    } else {
        // F/QA1BC/R is looked up as F-R: the operating prefix with the last part, which finds
        // a sub-entity key or else the entity of the prefix.
        getPrefix(front + QLatin1Char('-') + back.mid(second + 1));
    }
}

void DxccResolver::resolveTwoParts(const QString& front, const QString& back, bool designatorsStripped)
{
    if (keepsHomeEntity(back)) {
        getPrefix(front);
        return;
    }
    if (back.size() == 1) {
        const QChar designator = back.at(0);
        const QChar upper = designator.toUpper();
        if (isDigit(designator) && front.size() >= 3) {
            // QA1BC/4 operates from call area 4: QA4BC.
            QString moved = front;
            for (qsizetype i = 1; i < moved.size(); ++i)
                if (isDigit(moved.at(i))) {
                    moved[i] = designator;
                    break;
                }
            getPrefix(moved);
            // Not every prefix has all ten areas: JD1BNN/3 is no JD3, so the call stays
            // where it was issued.
            if (m_spotPrefix.isEmpty() && !m_failed)
                getPrefix(front);
        } else {
            // A sub-entity designator: 3D2AB/R is the 3D2-R of the entity 3D2.
            getPrefix(front);
            if (m_spotPrefix.isEmpty() || m_failed)
                return;
            QString key = m_spotPrefix;
            const qsizetype keyDash = key.indexOf(QLatin1Char('-'));
            if (keyDash < 0)
                key += QLatin1Char('-') + QString(upper);
            else if (keyDash < key.size() - 1)
                key[keyDash + 1] = upper;
            // Nothing found for the key keeps the entity of the first lookup.
            getPrefix(key);
        }
        return;
    }
    // The shorter part is the operating prefix; on equal lengths the part after the slash.
    // What remains of a longer call (VP2E/W1AW/M) was written prefix first by its operator,
    // so there the part that is a prefix as it stands wins a tie.
    if (designatorsStripped && front.size() == back.size()) {
        const bool frontWins = isPrefixKey(front) && !isPrefixKey(back);
        if (m_failed)
            return;
        if (frontWins) {
            getPrefix(front);
            return;
        }
    }
    getPrefix(front.size() < back.size() ? front : back);
}

bool DxccResolver::isPrefixKey(const QString& text)
{
    if (text.isEmpty())
        return false;
    if (m_tables)
        return m_tables->prefixRead && m_tables->prefixes.find(text) != KeyTrie::NoRow;
    if (!m_connection || !m_connection->prefixOpen)
        return false;
    SqliteStatement& q = m_connection->prefix;
    q.reset();
    q.bindText(1, text);
    const bool found = q.next();
    if (q.failed())
        fail(q.errorCode(), GetPrefixProcedure, q.lastError(), true);
    q.reset();
    return found;
}

QString DxccResolver::lookupSpotPrefix(const QString& callsign)
{
    resolveCallsign(callsign);
    if (m_failed)
        m_links.markLinkDown(SiblingLinks::Sibling::PrefixDisplay);
    return m_spotPrefix;
}

std::optional<DxccResolver::Continent> DxccResolver::continentOf(const QString& location)
{
    if (m_tables) {
        if (!m_tables->locationRead) {
            fail(-1, OriginProcedure, QStringLiteral("the Location table of the DXCC database is not open"),
                 false);
            return std::nullopt;
        }
        const auto it = m_tables->locationOfText.constFind(location);
        const int row = it != m_tables->locationOfText.constEnd() ? *it : m_tables->locations.find(location);
        if (row == KeyTrie::NoRow)
            return Continent{};
        return Continent{true, m_tables->continents[size_t(row)]};
    }
    if (!m_connection || !m_connection->locationOpen) {
        fail(-1, OriginProcedure, QStringLiteral("the Location table of the DXCC database is not open"),
             false);
        return std::nullopt;
    }
    SqliteStatement& q = m_connection->location;
    q.reset();
    q.bindText(1, location);
    Continent continent;
    continent.locationFound = q.next();
    if (q.failed()) {
        fail(q.errorCode(), OriginProcedure, q.lastError(), false);
        q.reset();
        return std::nullopt;
    }
    if (continent.locationFound)
        continent.continent = q.text(0);
    q.reset();
    return continent;
}

std::optional<OriginArea> DxccResolver::getOrigin(const QString& callsign)
{
    const Answer* answer = rememberedAnswer(callsign);
    Continent continent;
    if (answer && answer->continent) {
        continent = *answer->continent;
    } else {
        if (!answer)
            resolveUncached(callsign);
        if (m_failed)
            return std::nullopt;
        const std::optional<Continent> found = continentOf(m_spotLocation);
        if (!found)
            return std::nullopt;
        continent = *found;
        remember(callsign, continent);
    }
    m_spotContinent = continent.continent;
    if (!continent.locationFound)
        return OriginArea::Unknown;
    const QString prefix = m_spotPrefix.toUpper();
    // The call area of the callsign as passed in, not as a /digit rewrote it.
    if (prefix == QLatin1String("K"))
        return areaOfUnitedStatesDigit(callAreaDigit(callsign).at(0));
    if (prefix == QLatin1String("VE"))
        return areaOfCanadianDigit(callAreaDigit(callsign).at(0));
    return areaOfContinent(continent.continent.toUpper());
}

QString DxccResolver::callAreaDigit(const QString& callsign)
{
    if (callsign.isEmpty())
        return QStringLiteral("?");
    for (const QChar c : callsign)
        if (isDigit(c))
            return QString(c);
    return QString(callsign.back());
}

} // namespace tallyburn
