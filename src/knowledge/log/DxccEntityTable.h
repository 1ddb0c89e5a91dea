#pragma once

#include "knowledge/dxcc/DxccResolver.h"

#include <QByteArrayView>
#include <QString>

#include <unordered_map>
#include <vector>

namespace tallyburn {

struct DxccEntity {
    // The entity's DXCC prefix as the callsign resolver gives it: the country file's primary
    // prefix upper-cased with "/" written "-" (3Y/b is 3Y-B), or the DXCC database's own.
    QString prefix;
    int number = 0; // the ARRL DXCC entity number, as ADIF's DXCC field carries it
    QString name;
};

// The DXCC entities of a cty.csv country file (Debian's hamradio-files ships one): it has,
// beside the primary prefix, the entity number that ADIF files carry, which cty.dat lacks.
// Rows whose prefix starts with "*" are the country file's extra areas of the WAE list, not
// DXCC entities; they are left out.
//
// The log files each entity's QSOs under the prefix its spots carry, or a lookup of the
// spot finds no Progress row; the DXCC database the resolver reads is the last word on that
// spelling, so its prefixes replace the country file's (adoptDatabasePrefixes).
class DxccEntityTable {
public:
    // A country file is well under a megabyte; anything beyond this is not one.
    static constexpr qint64 MaxFileSize = 8 * 1024 * 1024;

    static QString defaultPathname(); // /usr/share/hamradio-files/cty.csv

    // False, with the reason in error(), when the file cannot be read or holds no entity.
    bool load(const QString& pathname);
    // Fills the table from the file's text; lines that are not entity rows are skipped.
    void parse(QByteArrayView text);
    // The DXCC database's prefix replaces the one of the same entity number, and an entity
    // the country file lacks is added; the other entities keep theirs.
    void adoptDatabasePrefixes(const std::vector<DxccResolver::NumberedEntity>& entities);

    const DxccEntity* byNumber(int number) const;
    const std::vector<DxccEntity>& entities() const { return m_entities; }
    bool isEmpty() const { return m_entities.empty(); }
    QString error() const { return m_error; }

private:
    std::vector<DxccEntity> m_entities;
    std::unordered_map<int, size_t> m_byNumber;
    QString m_error;
};

} // namespace tallyburn
