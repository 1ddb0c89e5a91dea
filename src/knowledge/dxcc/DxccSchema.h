#pragma once

#include <QStringList>

namespace tallyburn::dxccschema {

// The tables of Databases/DXCC.db. Every key compares without regard to case, as the
// resolver is handed callsigns in whatever case a cluster node or an operator typed them.
//
// DXCC       one row per DXCC entity: its canonical prefix, name, entity number (when the
//            country file's CSV twin gave one), continent, zones and position
// Prefix     every callsign beginning of the country file, and the sub-entity keys such as
//            3D2-R, mapped to the entity's canonical prefix and a location
// ExactCall  callsigns that belong to an entity only as a whole ("=" entries): kept apart
//            from the prefixes so that an exact AH6K never claims AH6KO
// Location   every location with its continent; an alias that overrides the continent has
//            its own location
QStringList createStatements();

} // namespace tallyburn::dxccschema
