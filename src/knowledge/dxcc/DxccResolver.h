#pragma once

#include "knowledge/dxcc/KeyTrie.h"
#include "knowledge/dxcc/OriginArea.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tallyburn {

// Where the annotation of new entries finds a callsign's DXCC prefix.
class SpotPrefixSource {
public:
    virtual ~SpotPrefixSource() = default;
    virtual QString lookupSpotPrefix(const QString& callsign) = 0;

    // The DXCCPrefix an entry of this callsign is stored with: "?" when nothing matched.
    QString recordedPrefix(const QString& callsign)
    {
        const QString prefix = lookupSpotPrefix(callsign).trimmed();
        return prefix.isEmpty() ? QStringLiteral("?") : prefix;
    }
};

class ErrorLog;
class FileChangeWatcher;
class SiblingLinks;
class SqliteStatement;

// DXCCDatabaseModule: turns a callsign as received into the canonical prefix of its DXCC
// entity (SpotPrefix), a location (SpotLocation) and the origin area of the station. It only
// reads the DXCC database, which it opens read-only for the whole run.
//
// SpotPrefix and SpotLocation are the results of the last lookup; callers read them right
// after the call. The recorder asks once per new entry and the cluster parser once per spot
// line, so the tables are read into memory at open (a few tens of thousands of keys) and a
// lookup touches no file; the file is followed, and read again when it changes (an import
// replaces it whole). The file-backed way, a few indexed seeks per lookup through statements
// prepared at open with the answers of recent callsigns remembered, is kept as the reference
// the memory tables are checked against.
class DxccResolver : public SpotPrefixSource {
public:
    enum class Storage {
        Memory, // the tables read at open, read again when the file changes
        File,   // every lookup seeks the file
    };

    // A failed lookup marks the prefix-display link of `links` down.
    DxccResolver(ErrorLog& log, SiblingLinks& links, Storage storage = Storage::Memory);
    ~DxccResolver() override;
    DxccResolver(const DxccResolver&) = delete;
    DxccResolver& operator=(const DxccResolver&) = delete;

    // Opens the database, then the tables DXCC, Prefix and Location in that order; a failure
    // is logged under "DXCCDatabaseModule.OpenDXCCDatabase" and leaves that table and the
    // ones after it absent. True when all three are there. The table of exact callsigns is
    // used when the file has one.
    bool openDXCCDatabase(const QString& pathname);
    void closeDXCCDatabase();
    bool isOpen() const;
    Storage storage() const { return m_storage; }
    // Memory: reads the file again now, as a change of the file does. A file that cannot be
    // read whole is logged and the tables read before stay. False when nothing was read.
    bool reloadDXCCDatabase();
    // Memory: how often the file's state is compared, besides the system's reports.
    void setFileCheckInterval(int ms);

    // An entity of table DXCC that carries its ARRL entity number (as ADIF's DXCC field).
    struct NumberedEntity {
        int number = 0;
        QString dxccPrefix; // as lookupSpotPrefix gives it for the entity's callsigns: "3Y-B"
        QString name;
    };
    // Every numbered entity of table DXCC, in the order of their prefixes. The log importer
    // files a QSO that names its entity by number under this prefix, so that spots of the
    // entity find it. Empty when the table has no numbers (a file made without the country
    // file's CSV twin, or by hand) or cannot be read.
    std::vector<NumberedEntity> numberedEntities() const;

    // Longest-prefix match of the text in table Prefix; on a match SpotPrefix and SpotLocation
    // take the row's values, otherwise they keep theirs. Failures are logged under
    // "DXCCDatabaseModule.GetPrefix".
    void getPrefix(const QString& text);

    // Fills SpotPrefix and SpotLocation for a callsign that may carry portable designators;
    // both are empty when nothing matches. An exact callsign of the database wins over every
    // prefix rule. A designator of how the station operates (/P, /M, /MM, /AM, /QRP, /LH,
    // /JOTA, ...) keeps the home entity; another single letter names a sub-entity (3D2AB/R);
    // a digit moves the call to that call area unless no prefix has it (JD1BNN/3 stays JD1);
    // otherwise the shorter part is the operating prefix. A call of three parts first loses
    // its designators (W1AW/KH6/P is W1AW/KH6).
    void resolveCallsign(const QString& callsign);

    // The recorder's entry point: resolveCallsign, and when the database failed, the
    // prefix-display link is marked down instead of a second log entry. Returns SpotPrefix.
    QString lookupSpotPrefix(const QString& callsign) override;
    // File: one read transaction around a run of lookups (the file is never written while
    // open), so the lock is taken once for the run instead of once per statement. Memory
    // lookups read no file and need none.
    void beginLookupBatch();
    void endLookupBatch();

    // resolveCallsign, then the origin area from the continent of SpotLocation; the call areas
    // of "K" and "VE" give the North American areas, every other North American entity
    // counts as SA. Nothing when the database failed; the caller reports it (lastError()).
    std::optional<OriginArea> getOrigin(const QString& callsign);

    static QString originName(int area) { return originAreaLabel(area); }
    // The first digit of the callsign; else its last character; "?" for an empty one.
    static QString callAreaDigit(const QString& callsign);

    const QString& spotPrefix() const { return m_spotPrefix; }
    const QString& spotLocation() const { return m_spotLocation; }
    // The row that gave the last lookup its answer, a Prefix key or (matchedExactCall) an
    // ExactCall callsign; empty when nothing matched. Its zones may differ from the entity's.
    const QString& matchedKey() const { return m_matchedKey; }
    bool matchedExactCall() const { return m_matchedExactCall; }
    // The zones of that row; nothing when it has none or nothing matched.
    std::optional<int> matchedCqZone() const { return m_matchedCqZone; }
    std::optional<int> matchedItuZone() const { return m_matchedItuZone; }
    // The Continent of SpotLocation's row as the last getOrigin found it; empty when the
    // location has no row.
    const QString& spotContinent() const { return m_spotContinent; }
    // The prefix-display sibling announces its own value for SpotPrefix.
    void setSpotPrefix(const QString& prefix) { m_spotPrefix = prefix; }

    // True when the last lookup met a database failure, described by lastError().
    bool lastLookupFailed() const { return m_failed; }
    QString lastError() const { return m_lastError; }

private:
    struct Connection;
    struct Tables;
    // One row of Prefix or ExactCall.
    struct KeyRow {
        QString dxccPrefix;
        QString location;
        QString key;
        std::optional<int> cqZone;
        std::optional<int> ituZone;
    };
    // What a callsign resolved to; its location's continent once an origin was asked for.
    struct Continent {
        bool locationFound = false;
        QString continent; // as stored
    };
    struct Answer {
        KeyRow row;
        bool exactCall = false;
        std::optional<Continent> continent;
    };
    // Enough for every spotter of a busy day; cleared when full, so it stays bounded.
    static constexpr int AnswersKept = 8192;

    const Answer* rememberedAnswer(const QString& callsign);
    void remember(const QString& callsign, std::optional<Continent> continent);

    void resolveUncached(const QString& callsign);
    // The rules for a call of two parts; after designators were stripped from a longer one,
    // a tie of lengths goes to the part that is a key as it stands.
    void resolveTwoParts(const QString& front, const QString& back, bool designatorsStripped);
    bool isPrefixKey(const QString& text);
    bool lookupExactCallsign(const QString& callsign);
    void fail(int number, const QString& procedure, const QString& description, bool log);
    void take(const KeyRow& row, bool exactCall);
    static KeyRow rowOf(const SqliteStatement& q);
    static bool readKeys(SqliteStatement& q, std::vector<KeyRow>& rows, KeyTrie& trie);
    // Opens `pathname` into `connection`, and in Memory reads its tables into `tables`;
    // failures are logged when `log`. True when all three tables are there.
    bool openInto(const QString& pathname, Connection& connection, Tables* tables, bool log);
    std::optional<Continent> continentOf(const QString& location);

    ErrorLog& m_log;
    SiblingLinks& m_links;
    const Storage m_storage;
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<Tables> m_tables;
    std::unique_ptr<FileChangeWatcher> m_watcher;
    int m_fileCheckInterval = 5000;
    QString m_pathname;
    QString m_spotPrefix;
    QString m_spotLocation;
    QString m_matchedKey;
    bool m_matchedExactCall = false;
    std::optional<int> m_matchedCqZone;
    std::optional<int> m_matchedItuZone;
    QString m_spotContinent;
    bool m_failed = false;
    QString m_lastError;
    QHash<QString, Answer> m_answers;
};

} // namespace tallyburn
