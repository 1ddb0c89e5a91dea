/*
 * Gives the SQL for an empty DXCC database, one statement per list element. The tables declare no
 * foreign keys, so SQLite does not tie a DXCCPrefix or Location value to a row of its table.
 */
#include "knowledge/dxcc/DxccSchema.h"

namespace tallyburn::dxccschema {

QStringList createStatements()
{
    // WITHOUT ROWID stores each row in its key's own B-tree, so a key seek reaches it directly.
    // NOCASE also governs uniqueness: "3d2" and "3D2" cannot both be keys.
    return {
        QStringLiteral(
            "CREATE TABLE DXCC (DXCCPrefix TEXT COLLATE NOCASE PRIMARY KEY NOT NULL, Entity TEXT NOT NULL,"
            " EntityNumber INTEGER, Continent TEXT NOT NULL, CQZone INTEGER, ITUZone INTEGER,"
            " Latitude REAL, Longitude REAL, UTCOffset REAL) WITHOUT ROWID"),
        QStringLiteral(
            "CREATE TABLE Prefix (Prefix TEXT COLLATE NOCASE PRIMARY KEY NOT NULL, DXCCPrefix TEXT NOT NULL,"
            " Location TEXT NOT NULL, CQZone INTEGER, ITUZone INTEGER) WITHOUT ROWID"),
        QStringLiteral("CREATE TABLE ExactCall (Callsign TEXT COLLATE NOCASE PRIMARY KEY NOT NULL,"
                       " DXCCPrefix TEXT NOT NULL, Location TEXT NOT NULL, CQZone INTEGER, ITUZone INTEGER)"
                       " WITHOUT ROWID"),
        QStringLiteral(
            "CREATE TABLE Location (Location TEXT COLLATE NOCASE PRIMARY KEY NOT NULL,"
            " Continent TEXT NOT NULL, Latitude REAL, Longitude REAL, UTCOffset REAL) WITHOUT ROWID"),
    };
}

} // namespace tallyburn::dxccschema
