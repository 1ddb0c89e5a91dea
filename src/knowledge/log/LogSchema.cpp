/*
 * Defines the layout of the log the importer writes: its tables, columns, indexes and insert
 * statements. The band and mode-family lists are the common source for the Progress table's status
 * columns, its expected column list and its number of placeholders, so these agree as long as the
 * lists are the only place changed. The column lists also serve to recognise logs without a mark,
 * so they must follow the CREATE TABLE statements in name and order.
 */
#include "knowledge/log/LogSchema.h"

namespace tallyburn::logschema {

// The position in this list is the slot of the band in the importer's status array, so reordering
// or adding a band affects that array's size and meaning too.
const QStringList& bandFields()
{
    static const QStringList fields{QStringLiteral("160M"), QStringLiteral("80M"), QStringLiteral("40M"),
                                    QStringLiteral("30M"),  QStringLiteral("20M"), QStringLiteral("17M"),
                                    QStringLiteral("15M"),  QStringLiteral("12M"), QStringLiteral("10M"),
                                    QStringLiteral("6M"),   QStringLiteral("2M")};
    return fields;
}

// These columns come right after the bands, so PHONE is status slot 11 and PSK slot 14.
const QStringList& modeFamilyFields()
{
    static const QStringList fields{QStringLiteral("PHONE"), QStringLiteral("CW"), QStringLiteral("RTTY"),
                                    QStringLiteral("PSK")};
    return fields;
}

QStringList createStatements()
{
    QStringList statusColumns;
    // The names are quoted because a bare identifier such as 160M may not begin with a digit.
    for (const QString& field : bandFields() + modeFamilyFields())
        statusColumns << QStringLiteral("\"%1\" TEXT NOT NULL DEFAULT '' COLLATE NOCASE").arg(field);
    // Run in this order: each index needs its table to exist.
    return {
        QStringLiteral("PRAGMA application_id = %1").arg(ImporterApplicationId),
        QStringLiteral("PRAGMA user_version = %1").arg(LayoutVersion),
        QStringLiteral("CREATE TABLE QSOs ("
                       "Id INTEGER PRIMARY KEY, "
                       "Call TEXT NOT NULL COLLATE NOCASE, "
                       "Band TEXT NOT NULL DEFAULT '' COLLATE NOCASE, "
                       "Mode TEXT NOT NULL DEFAULT '' COLLATE NOCASE, "
                       "SpotMode TEXT NOT NULL DEFAULT '' COLLATE NOCASE, " // MFSK for FT8 ...
                       "QsoDate TEXT COLLATE NOCASE, "                      // yyyy-MM-dd, UTC
                       "TimeOn TEXT COLLATE NOCASE, "                       // hh:mm:ss, UTC
                       "Frequency REAL, "                                   // kHz, as spots carry it
                       "DXCC INTEGER, "                     // the entity number the logger gave
                       "Prefix TEXT COLLATE NOCASE, "       // the entity's DXCC prefix
                       "QslRcvd TEXT COLLATE NOCASE, "      // card received: Y, N, R, ...
                       "LotwQslRcvd TEXT COLLATE NOCASE)"), // LoTW confirmation: Y, N, ...
        // The worked lookups: a callsign alone, on a band, in a spot's mode.
        QStringLiteral("CREATE INDEX QSOsCallBand ON QSOs (Call, Band)"),
        QStringLiteral("CREATE INDEX QSOsCallSpotMode ON QSOs (Call, SpotMode)"),
        QStringLiteral("CREATE TABLE Progress ("
                       "Prefix TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, "
                       "DXCC INTEGER, "
                       "Entity TEXT COLLATE NOCASE, ")
            + statusColumns.join(QStringLiteral(", ")) + QStringLiteral(")"),
    };
}

// Includes Id, unlike the insert statement, because it is compared with all the columns a file
// really has.
QStringList qsoColumns()
{
    return {QStringLiteral("Id"),     QStringLiteral("Call"),      QStringLiteral("Band"),
            QStringLiteral("Mode"),   QStringLiteral("SpotMode"),  QStringLiteral("QsoDate"),
            QStringLiteral("TimeOn"), QStringLiteral("Frequency"), QStringLiteral("DXCC"),
            QStringLiteral("Prefix"), QStringLiteral("QslRcvd"),   QStringLiteral("LotwQslRcvd")};
}

QStringList progressColumns()
{
    return QStringList{QStringLiteral("Prefix"), QStringLiteral("DXCC"), QStringLiteral("Entity")}
           + bandFields() + modeFamilyFields();
}

// Id is left out, so SQLite assigns it as the integer primary key. The 11 placeholders are filled
// by position.
QString insertQsoStatement()
{
    return QStringLiteral(
        "INSERT INTO QSOs (Call, Band, Mode, SpotMode, QsoDate, TimeOn, Frequency, DXCC, Prefix, "
        "QslRcvd, LotwQslRcvd) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
}

// No columns are named, so the values must cover the whole table in its own order: 3 + 11 + 4 = 18
// placeholders.
QString insertProgressStatement()
{
    QStringList marks;
    for (int i = 0; i < 3 + bandFields().size() + modeFamilyFields().size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO Progress VALUES (%1)").arg(marks.join(QStringLiteral(", ")));
}

} // namespace tallyburn::logschema
