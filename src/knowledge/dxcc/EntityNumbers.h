#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace tallyburn {

// The DXCC entity numbers of the country file's CSV twin (cty.csv): one line per entity,
// "primary prefix,name,entity number,continent,...". The number is what ties an entity of
// the WAE list only (IG9 African Italy) to its DXCC entity (I Italy); cty.dat itself does not
// carry it.
class EntityNumbers {
public:
    // Keyed by the primary prefix as written there, upper-cased, with the WAE mark: "*IG9".
    using Table = QHash<QString, int>;

    static std::optional<Table> parse(const QByteArray& text, QString* error);
};

} // namespace tallyburn
