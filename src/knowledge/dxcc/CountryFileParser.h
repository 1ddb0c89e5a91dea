#pragma once

#include "knowledge/dxcc/CountryEntity.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace tallyburn {

// Reads the country-file format of cty.dat:
//
//   name: CQ zone: ITU zone: continent: latitude: longitude: UTC offset: primary prefix:
//       alias,alias,=exact,alias(cq)[itu]<lat/lon>{continent}~utc~,
//       alias;
//
// A "*" before the primary prefix marks an entity of the WAE list only. The alias list may
// span lines and ends with ";". Anything else is refused with a message that names the line;
// nothing in the text can make the parser fail in another way.
class CountryFileParser {
public:
    // The real file is about 330 KB; anything this large is not a country file.
    static constexpr qsizetype MaximumSize = 16 * 1024 * 1024;
    static constexpr int MaximumAliasLength = 32;

    static std::optional<std::vector<CountryEntity>> parse(const QByteArray& text, QString* error);
};

} // namespace tallyburn
