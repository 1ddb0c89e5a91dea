#pragma once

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
    // Around the lookups of one drain pass: the file is then locked and checked once for
    // the pass instead of once per statement.
    virtual void beginLookupBatch() {}
    virtual void endLookupBatch() {}

    // The DXCCPrefix an entry of this callsign is stored with: "?" when nothing matched.
    QString recordedPrefix(const QString& callsign)
    {
        const QString prefix = lookupSpotPrefix(callsign).trimmed();
        return prefix.isEmpty() ? QStringLiteral("?") : prefix;
    }
};

class ErrorLog;
class SiblingLinks;

// DXCCDatabaseModule: turns a callsign as received into the canonical prefix of its DXCC
// entity (SpotPrefix), a location (SpotLocation) and the origin area of the station. It only
// reads the DXCC database, which it opens read-only for the whole run.
//
// SpotPrefix and SpotLocation are the results of the last lookup; callers read them right
// after the call. Every lookup is a few indexed seeks through statements prepared at open,
// since the recorder asks once per new entry and the cluster parser once per spot line; the
// answers for recently seen callsigns (a feed repeats its spotters all day) are remembered,
// as the file does not change while it is open.
class DxccResolver : public SpotPrefixSource {
public:
    // A failed lookup marks the prefix-display link of `links` down.
    DxccResolver(ErrorLog& log, SiblingLinks& links);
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
    // One read transaction around a pass's lookups (the file is never written while open).
    void beginLookupBatch() override;
    void endLookupBatch() override;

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
    // The prefix-display sibling announces its own value for SpotPrefix.
    void setSpotPrefix(const QString& prefix) { m_spotPrefix = prefix; }

    // True when the last lookup met a database failure, described by lastError().
    bool lastLookupFailed() const { return m_failed; }
    QString lastError() const { return m_lastError; }

private:
    struct Connection;
    // What a callsign resolved to; its location's continent once an origin was asked for.
    struct Continent {
        bool locationFound = false;
        QString continent;
    };
    struct Answer {
        QString prefix;
        QString location;
        QString key;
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

    ErrorLog& m_log;
    SiblingLinks& m_links;
    std::unique_ptr<Connection> m_connection;
    QString m_spotPrefix;
    QString m_spotLocation;
    QString m_matchedKey;
    bool m_matchedExactCall = false;
    bool m_failed = false;
    QString m_lastError;
    QHash<QString, Answer> m_answers;
};

} // namespace tallyburn
