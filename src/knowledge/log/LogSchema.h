#pragma once

#include <QStringList>

namespace tallyburn::logschema {

// The operator's log file: table QSOs, one row per contact, and table Progress, one row per
// DXCC entity. Progress keeps Prefix at position 0, the entity number and name at 1 and 2,
// the bands 160M ... 2M at 3 to 13 and the mode families at 14 to 17: readers address the
// bands by position. Every text compares without regard to case, as the lookups expect.
// QSOs.Mode is the logged mode in the spot vocabulary (FT8 stays FT8); QSOs.SpotMode is the
// mode a spot of the contact carries (adif::workedSpotMode: MFSK for FT8), which the
// worked-in-mode lookup reads. Logs of earlier versions have no SpotMode column.
//
// A log the importer writes carries ImporterApplicationId in its file header (PRAGMA
// application_id) and LayoutVersion as its user_version, so that an import only ever
// replaces a log it wrote. Logs of earlier versions carry neither: they are known by their
// tables alone (LogImporter::isImportersLog), and file a sub-entity such as Bouvet under the
// country file's spelling 3Y/b instead of the resolver's 3Y-B.

constexpr int ImporterApplicationId = 0x54624c67; // "TbLg"
constexpr int LayoutVersion = 2;

// "160M", "80M", "40M", "30M", "20M", "17M", "15M", "12M", "10M", "6M", "2M".
const QStringList& bandFields();
// "PHONE", "CW", "RTTY", "PSK".
const QStringList& modeFamilyFields();

// The statements of an empty log: its mark, CREATE TABLE and CREATE INDEX.
QStringList createStatements();
// The columns of the log's two tables, in their order, as the importer writes them.
QStringList qsoColumns();
QStringList progressColumns();

// SQL for inserting one QSOs row: Call, Band, Mode, SpotMode, QsoDate, TimeOn, Frequency, DXCC, Prefix,
// QslRcvd, LotwQslRcvd, bound in that order.
QString insertQsoStatement();
// SQL for inserting one Progress row: Prefix, DXCC, Entity, then the 15 status fields.
QString insertProgressStatement();

} // namespace tallyburn::logschema
