/*
 * Converts parsed entities into database rows in passes whose order matters. First the DXCC
 * entities are indexed by number and by alias, then their canonical prefixes are fixed, then each
 * WAE-only entity is assigned a prefix through those indexes, and last the rows are written in
 * file order. The hash tables are shared between the passes and refer to entities by address, so
 * the input list must stay unchanged while the work runs. Decisions worth telling the operator are
 * collected as notes beside the rows.
 */
#include "knowledge/dxcc/DxccContentBuilder.h"

#include <QHash>
#include <QSet>

namespace tallyburn {

namespace {

// Remembers who supplied a key and where its row is. The row is an index because the list grows,
// which could invalidate a pointer.
struct KeyOwner {
    std::size_t row = 0;
    const CountryEntity* entity = nullptr;
    int line = 0;
};

// Good for a single run: the indexes are filled as it goes and run moves the content out. It holds
// references to the caller's entities and number table, which must outlive it.
class Builder {
public:
    Builder(const std::vector<CountryEntity>& entities, const EntityNumbers::Table* numbers)
        : m_entities(entities), m_numbers(numbers)
    {
    }

    DxccContent run()
    {
        // Lookups by hash, so that no country file, however odd, makes this quadratic.
        for (const CountryEntity& entity : m_entities) {
            if (entity.waeOnly)
                continue;
            // If two DXCC entities share a number, the first in the file keeps it; the alias index
            // below follows the same rule.
            if (const std::optional<int> number = numberOf(entity);
                number && !m_entityByNumber.contains(*number))
                m_entityByNumber.insert(*number, &entity);
            for (const CountryAlias& alias : entity.aliases)
                if (!m_dxccAliasOwner.contains(aliasKey(alias)))
                    m_dxccAliasOwner.insert(aliasKey(alias), &entity);
        }
        // The DXCC prefixes must all be known before the WAE pass, since a WAE-only entity may
        // belong to a DXCC entity that comes later in the file.
        for (const CountryEntity& entity : m_entities)
            if (!entity.waeOnly)
                m_dxccPrefixOf.insert(&entity, DxccContentBuilder::canonicalPrefix(entity.primaryPrefix));
        for (const CountryEntity& entity : m_entities)
            if (entity.waeOnly)
                m_dxccPrefixOf.insert(&entity, dxccPrefixOfWaeEntity(entity));
        for (const CountryEntity& entity : m_entities)
            add(entity);
        return std::move(m_content);
    }

private:
    static QString aliasKey(const CountryAlias& alias)
    {
        // The "=" keeps the exact callsign and the prefix of the same text apart in one table. The
        // parser strips that sign from the alias text, so the two forms cannot collide.
        return alias.exactCallsign ? QLatin1Char('=') + alias.text : alias.text;
    }

    std::optional<int> numberOf(const CountryEntity& entity) const
    {
        if (!m_numbers)
            return std::nullopt;
        // The table is looked up with the star in front for WAE-only entities, as in "*TA1". An
        // absent table and an absent key give the same empty result.
        const QString key =
            (entity.waeOnly ? QStringLiteral("*") : QString()) + entity.primaryPrefix.toUpper();
        const auto it = m_numbers->constFind(key);
        if (it == m_numbers->constEnd())
            return std::nullopt;
        return it.value();
    }

    QString dxccPrefixOfWaeEntity(const CountryEntity& wae)
    {
        const QString what = QStringLiteral("WAE-only entity %1 (*%2)").arg(wae.name, wae.primaryPrefix);
        // Writes the note and returns the prefix in one step, so each rule that finds a DXCC
        // entity also records why.
        const auto counted = [&](const CountryEntity& dxcc, const QString& why) {
            m_content.notes << QStringLiteral("%1 counted under %2 %3 (%4)")
                                   .arg(what, m_dxccPrefixOf.value(&dxcc), dxcc.name, why);
            return m_dxccPrefixOf.value(&dxcc);
        };
        // A number that no DXCC entity carries is not an error; the search goes on with the
        // aliases.
        if (const std::optional<int> number = numberOf(wae)) {
            if (const CountryEntity* dxcc = m_entityByNumber.value(*number))
                return counted(*dxcc, QStringLiteral("entity number %1").arg(*number));
        }
        for (const CountryAlias& alias : wae.aliases)
            if (const CountryEntity* dxcc = m_dxccAliasOwner.value(aliasKey(alias)))
                return counted(*dxcc, QStringLiteral("both list %1").arg(alias.text));
        // Shortens the part before the slash from the right until a DXCC prefix alias matches. For
        // IG9 it tries IG9, IG and I, so the longest match wins. Exact callsigns cannot match
        // because their keys begin with "=".
        const QString base = wae.primaryPrefix.toUpper().section(QLatin1Char('/'), 0, 0);
        const CountryEntity* best = nullptr;
        qsizetype length = base.size();
        while (length > 0 && !(best = m_dxccAliasOwner.value(base.left(length))))
            --length;
        if (best)
            return counted(*best, QStringLiteral("its prefix begins with %1").arg(base.left(length)));
        m_content.notes << QStringLiteral("%1 has no DXCC entity; counted as its own").arg(what);
        // Tells add to write an entity row for this one, which other WAE-only entities do not get.
        m_ownEntity.insert(&wae);
        return DxccContentBuilder::canonicalPrefix(wae.primaryPrefix);
    }

    // Returns the name of the location for an alias, or of the entity itself when alias is null,
    // and adds its row on first use. Overrides equal to the entity's own values add no suffix, so
    // such aliases share the home location. The suffix parts have a fixed order, so the same
    // changes give the same name.
    QString location(const CountryEntity& entity, const CountryAlias* alias)
    {
        DxccContent::Location row{entity.name, entity.continent, entity.latitude, entity.longitude,
                                  entity.utcOffset};
        QString suffix;
        if (alias) {
            if (!alias->continent.isEmpty() && alias->continent != entity.continent) {
                row.continent = alias->continent;
                suffix += QStringLiteral(" {%1}").arg(alias->continent);
            }
            if (alias->latitude
                && (*alias->latitude != entity.latitude || *alias->longitude != entity.longitude)) {
                row.latitude = *alias->latitude;
                row.longitude = *alias->longitude;
                suffix += QStringLiteral(" <%1/%2>").arg(row.latitude).arg(row.longitude);
            }
            if (alias->utcOffset && *alias->utcOffset != entity.utcOffset) {
                row.utcOffset = *alias->utcOffset;
                suffix += QStringLiteral(" ~%1~").arg(row.utcOffset);
            }
        }
        // An alias that moves the location elsewhere gets a location of its own, named
        // after the entity and what moved it: "Fiji {AS}".
        row.name += suffix;
        if (!m_locations.contains(row.name)) {
            m_locations.insert(row.name);
            m_content.locations.push_back(row);
        }
        return row.name;
    }

    // Adds a key or settles a clash with an earlier one. Between a DXCC and a WAE-only entity the
    // WAE row wins in either file order, without a note. Within one entity the first row stays
    // silently; between two entities of the same kind it stays with a note.
    void addKey(std::vector<DxccContent::Key>& rows, QHash<QString, KeyOwner>& owners, DxccContent::Key key,
                const CountryEntity& entity, int line)
    {
        const auto it = owners.find(key.key);
        if (it == owners.end()) {
            // The owner is recorded before the row is appended, while rows.size() is still the
            // index the row will get and the key has not been moved.
            owners.insert(key.key, KeyOwner{rows.size(), &entity, line});
            rows.push_back(std::move(key));
            return;
        }
        if (it->entity == &entity)
            return;
        if (entity.waeOnly && !it->entity->waeOnly) {
            // Overwriting in place keeps the indexes stored for other keys valid.
            rows[it->row] = std::move(key);
            it->entity = &entity;
            it->line = line;
            return;
        }
        if (!entity.waeOnly && it->entity->waeOnly)
            return;
        m_content.notes << QStringLiteral(
                               "line %1: %2 of %3 was already given for %4 (line %5); that one is kept")
                               .arg(line)
                               .arg(key.key, entity.name, it->entity->name)
                               .arg(it->line);
    }

    void add(const CountryEntity& entity)
    {
        const QString dxccPrefix = m_dxccPrefixOf.value(&entity);
        if (entity.waeOnly)
            ++m_content.waeOnlyEntities;
        if (!entity.waeOnly || m_ownEntity.contains(&entity))
            m_content.entities.push_back(DxccContent::Entity{
                dxccPrefix, entity.name, numberOf(entity), entity.continent, entity.cqZone, entity.ituZone,
                entity.latitude, entity.longitude, entity.utcOffset});
        const QString home = location(entity, nullptr);
        // A prefix with a slash cannot appear as a prefix alias, so its dashed form is added here.
        // Without a slash, the primary prefix becomes a key only if the alias list names it. For
        // "*GM/s" placed under GM, the key GM-S leads to GM.
        if (entity.primaryPrefix.contains(QLatin1Char('/')))
            addKey(m_content.prefixes, m_prefixOwners,
                   DxccContent::Key{DxccContentBuilder::canonicalPrefix(entity.primaryPrefix), dxccPrefix,
                                    home, entity.cqZone, entity.ituZone},
                   entity, entity.line);
        for (const CountryAlias& alias : entity.aliases) {
            // Zones fall back to those of the entity being added, so a WAE-only entity keeps its
            // own zones although its keys carry the DXCC prefix.
            DxccContent::Key key{alias.text, dxccPrefix, location(entity, &alias),
                                 alias.cqZone.value_or(entity.cqZone),
                                 alias.ituZone.value_or(entity.ituZone)};
            if (alias.exactCallsign)
                addKey(m_content.exactCalls, m_exactOwners, std::move(key), entity, alias.line);
            else
                addKey(m_content.prefixes, m_prefixOwners, std::move(key), entity, alias.line);
        }
    }

    const std::vector<CountryEntity>& m_entities;
    const EntityNumbers::Table* m_numbers;
    QHash<const CountryEntity*, QString> m_dxccPrefixOf;
    QHash<int, const CountryEntity*> m_entityByNumber;
    QHash<QString, const CountryEntity*> m_dxccAliasOwner;
    QSet<const CountryEntity*> m_ownEntity;
    QSet<QString> m_locations;
    QHash<QString, KeyOwner> m_prefixOwners;
    QHash<QString, KeyOwner> m_exactOwners;
    DxccContent m_content;
};

} // namespace

QString DxccContentBuilder::canonicalPrefix(const QString& primaryPrefix)
{
    QString canonical = primaryPrefix.toUpper();
    canonical.replace(QLatin1Char('/'), QLatin1Char('-'));
    return canonical;
}

// The numbers may be null, which skips the first placement rule. The result holds copies and no
// pointers into the entities.
DxccContent DxccContentBuilder::build(const std::vector<CountryEntity>& entities,
                                      const EntityNumbers::Table* numbers)
{
    return Builder(entities, numbers).run();
}

} // namespace tallyburn
