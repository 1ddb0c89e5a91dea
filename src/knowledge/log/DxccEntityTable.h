#pragma once

#include <QByteArrayView>
#include <QString>

#include <unordered_map>
#include <vector>

namespace tallyburn {

struct DxccEntity {
    QString prefix; // the entity's primary prefix, as the country file's first column gives it
    int number = 0; // the ARRL DXCC entity number, as ADIF's DXCC field carries it
    QString name;
};

// The DXCC entities of a cty.csv country file (Debian's hamradio-files ships one): it has,
// beside the primary prefix that the callsign resolver gives, the entity number that ADIF
// files carry, which cty.dat lacks. Rows whose prefix starts with "*" are the country file's
// extra areas of the WAE list, not DXCC entities; they are left out.
class DxccEntityTable {
public:
    // A country file is well under a megabyte; anything beyond this is not one.
    static constexpr qint64 MaxFileSize = 8 * 1024 * 1024;

    static QString defaultPathname(); // /usr/share/hamradio-files/cty.csv

    // False, with the reason in error(), when the file cannot be read or holds no entity.
    bool load(const QString& pathname);
    // Fills the table from the file's text; lines that are not entity rows are skipped.
    void parse(QByteArrayView text);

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
