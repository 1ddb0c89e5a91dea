/*
 * Builds a table of DXCC entities that is searched by entity number. load() empties it and hands
 * the file's text to parse(), which appends the usable rows; adoptDatabasePrefixes() belongs after
 * that, since another load() discards what it changed. The entities lie in a vector and the map
 * holds their positions, so both must grow together.
 */
#include "knowledge/log/DxccEntityTable.h"

#include "knowledge/dxcc/DxccContentBuilder.h"

#include <QFile>
#include <QList>

namespace tallyburn {

QString DxccEntityTable::defaultPathname()
{
    return QStringLiteral("/usr/share/hamradio-files/cty.csv");
}

bool DxccEntityTable::load(const QString& pathname)
{
    // Cleared before the file is opened, so a failed load leaves an empty table rather than the
    // former one.
    m_entities.clear();
    m_byNumber.clear();
    m_error.clear();
    QFile file(pathname);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read the country file %1: %2").arg(pathname, file.errorString());
        return false;
    }
    // The one extra byte tells a file over the limit from one that just fills it, without reading
    // the rest.
    const QByteArray text = file.read(MaxFileSize + 1);
    if (text.size() > MaxFileSize) {
        m_error = QStringLiteral("%1 is too large to be a country file").arg(pathname);
        return false;
    }
    parse(text);
    if (m_entities.empty()) {
        m_error = QStringLiteral("%1 holds no DXCC entity").arg(pathname);
        return false;
    }
    return true;
}

void DxccEntityTable::parse(QByteArrayView text)
{
    // A row: prefix, name, entity number, continent, CQ zone, ITU zone, latitude, longitude,
    // time offset, prefixes. Counted from the end, so that a comma in a name cannot shift
    // the number.
    constexpr int FieldsAfterName = 8;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = text.sliced(start, end - start).trimmed();
        start = end + 1;
        const QList<QByteArray> fields = line.toByteArray().split(',');
        // Ten fields are the least a row can have: prefix, one name part and the eight after it.
        if (fields.size() < FieldsAfterName + 2)
            continue;
        const QByteArray prefix = fields.first().trimmed();
        if (prefix.isEmpty() || prefix.startsWith('*') || prefix.size() > 16)
            continue;
        bool ok = false;
        // With 10 fields the number is at index 2; a comma in the name makes 11 fields and moves
        // it to index 3.
        const int number = fields[fields.size() - FieldsAfterName].trimmed().toInt(&ok);
        // The first row of a number is kept and later ones are skipped.
        if (!ok || number <= 0 || m_byNumber.count(number) != 0)
            continue;
        // Puts a name that was split at its commas back together.
        QByteArrayList nameParts;
        for (qsizetype i = 1; i < fields.size() - FieldsAfterName; ++i)
            nameParts << fields[i];
        // The position is taken before push_back, when the size is still the index the new entity
        // will get.
        m_byNumber.emplace(number, m_entities.size());
        m_entities.push_back(DxccEntity{DxccContentBuilder::canonicalPrefix(QString::fromLatin1(prefix)),
                                        number, QString::fromLatin1(nameParts.join(',').trimmed())});
    }
}

void DxccEntityTable::adoptDatabasePrefixes(const std::vector<DxccResolver::NumberedEntity>& entities)
{
    for (const DxccResolver::NumberedEntity& entity : entities) {
        if (entity.number <= 0 || entity.dxccPrefix.trimmed().isEmpty())
            continue;
        const auto it = m_byNumber.find(entity.number);
        if (it != m_byNumber.end()) {
            // Only the prefix changes, taken exactly as the database spells it; the country file's
            // name stays.
            m_entities[it->second].prefix = entity.dxccPrefix;
            continue;
        }
        m_byNumber.emplace(entity.number, m_entities.size());
        m_entities.push_back(DxccEntity{entity.dxccPrefix, entity.number, entity.name});
    }
}

// The pointer leads into the vector, so a later load(), parse() or adoptDatabasePrefixes() may
// leave it dangling. Zero and negative numbers are not stored and give nullptr.
const DxccEntity* DxccEntityTable::byNumber(int number) const
{
    const auto it = m_byNumber.find(number);
    return it == m_byNumber.end() ? nullptr : &m_entities[it->second];
}

} // namespace tallyburn
