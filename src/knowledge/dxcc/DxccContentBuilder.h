#pragma once

#include "knowledge/dxcc/CountryEntity.h"
#include "knowledge/dxcc/DxccContent.h"
#include "knowledge/dxcc/EntityNumbers.h"

#include <vector>

namespace tallyburn {

// Turns the entities of a country file into the rows of the DXCC database.
//
// Canonical prefix: the primary prefix upper-cased, with a "/" written as "-": 3D2/r becomes
// 3D2-R. That dashed form is also a key of the Prefix table, so that a callsign with a
// sub-entity designator (3D2AB/R) reaches its entity through the sub-entity rule.
//
// WAE-only entities (a "*" before the primary prefix) are not DXCC entities: an operator
// counting DXCC wants IG9 and TA1 under I and TA. Their aliases therefore map to the
// canonical prefix of their DXCC entity, found by (1) the entity number in cty.csv, else
// (2) the DXCC entity that lists one of the same aliases, else (3) the longest DXCC prefix
// that begins the WAE prefix; failing all three the entity counts as its own. Their
// location stays their own, so that the origin area of a spotter follows its own continent
// (IG9 is in Africa, IT9 in Europe).
//
// A key given twice keeps the WAE-only entity's row (the country file lists such calls under
// both, the WAE entity being the finer location); otherwise the first row stays and a note
// says so.
class DxccContentBuilder {
public:
    static DxccContent build(const std::vector<CountryEntity>& entities, const EntityNumbers::Table* numbers);

    // "3D2/r" -> "3D2-R", "K" -> "K".
    static QString canonicalPrefix(const QString& primaryPrefix);
};

} // namespace tallyburn
