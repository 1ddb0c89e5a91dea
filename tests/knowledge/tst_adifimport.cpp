/*
 * Tests the import of ADIF files into the log database, from the mode and band tables up to the
 * command. Most tests write a small export into temporary folders, import it, and then read the
 * result either with plain SQL or through the log module that answers the program's lookups. Two
 * tests use the shipped DXCC database and country file, so that the prefixes of spots and of
 * logged QSOs can be compared. Others check what a failed or refused import leaves behind, and
 * which file the log setting names after the command. Each test builds its own folders and
 * objects, so none depends on another having run.
 */
#include "LogTestFiles.h"

#include "common/ErrorLog.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "knowledge/log/AdifBandMode.h"
#include "knowledge/log/AdifImportCommand.h"
#include "knowledge/log/DxccEntityTable.h"
#include "knowledge/log/LogDatabaseModule.h"
#include "knowledge/log/LogImporter.h"
#include "knowledge/log/LogSchema.h"
#include "knowledge/log/LogSpotAnnotator.h"
#include "knowledge/log/SyntheticAdif.h"
#include "links/NoSiblingLinks.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTextStream>

using namespace tallyburn;
using namespace tallyburn::test;

namespace {

// The first three columns are the prefix, the name and the entity number. Of the eight lines six
// become entities: the starred row and the last line are dropped. The starred row shares number
// 248 with Italy and stands before it, so a parser that kept the first row of a number would
// answer *IT9 for 248.
const QByteArray CountryFile = "K,United States,291,NA,5,8,37.60,91.87,5.0,AA AB K N W;\n"
                               "DL,Fed. Rep. of Germany,230,EU,14,28,51.00,-10.00,-1.0,DA DB DL;\n"
                               "JA,Japan,339,AS,25,45,36.40,-138.38,-9.0,JA JE;\n"
                               "KH6,Hawaii,110,OC,31,61,21.12,157.48,10.0,KH6 KH7;\n"
                               "3D2/c,Conway Reef,489,OC,32,56,-22.00,-175.00,-12.0,=3D2C;\n"
                               "*IT9,Sicily,248,EU,15,28,37.50,-14.00,-1.0,IT9;\n"
                               "I,Italy,248,EU,15,28,42.82,-12.58,-1.0,I;\n"
                               "not a row\n";

// A dozen QSOs and one record too many, as loggers write them: a header, tags in any case,
// a malformed record, one without a callsign.
const QByteArray Export =
    "Exported by SomeLogger 5.2\r\n<ADIF_VER:5>3.1.4 <PROGRAMID:10>SomeLogger\r\n<EOH>\r\n"
    /* 1 */ "<call:6>QA1ABC <band:3>20m <mode:3>SSB <submode:3>USB <qso_date:8>20240301 <time_on:4>1200 "
    "<dxcc:3>291 <LOTW_QSL_RCVD:1>Y <eor>\r\n"
    /* 2 */ "<CALL:5>DL1AA <FREQ:6>14.025 <MODE:2>CW <DXCC:3>230 <QSL_RCVD:1>Y <EOR>\r\n"
    /* 3 */ "<Call:5>DL1AA <Band:3>40M <Mode:2>CW <Dxcc:3>230 <EoR>\r\n"
    /* 4 */ "<call:5>JA1XX <band:4>70cm <mode:2>FM <dxcc:3>339 <qsl_rcvd:1>Y <eor>\r\n"
    /* 5 */ "<call:6>QA2FTE <band:3>20M <mode:3>FT8 <dxcc:3>291 <qsl_rcvd:1>Y <eor>\r\n"
    /* 6 */ "<call:7>QA1B'CD <band:3>15M <mode:4>RTTY <dxcc:3>291 <eor>\r\n"
    /* 7 */ "<call:x>BAD1 <band:3>20M <eor>\r\n"
    /* 8 */ "<band:3>20M <mode:2>CW <eor>\r\n"
    /* 9 */ "<call:6>KH6ZZZ <band:3>10M <mode:3>PSK <submode:5>PSK31 <eor>\r\n"
    /* 10 */ "<call:8>QA1AB/MM <band:3>20M <mode:2>CW <dxcc:1>0 <eor>\r\n"
    /* 11 */ "<call:6>QA1ABC <band:3>20M <mode:2>CW <dxcc:3>291 <qsl_rcvd:1>y <eor>\r\n"
    /* 12 */ "<call:5>ZZ9ZZ <band:3>20M <mode:2>CW <dxcc:3>999 <eor>\r\n"
    /* 13 */ "<call:6>3D2CRA <band:3>20M <mode:2>CW <dxcc:3>489 <time_on:6>123456 <eor>\r\n";

// Stands in for the DXCC resolver. In the export above just record 9, KH6ZZZ, lacks a DXCC number
// and gets its entity here. For other calls the answer is empty, which leaves QA1AB/MM (number 0)
// and ZZ9ZZ (number 999) without an entity.
QString resolve(const QString& call)
{
    return call.startsWith(QLatin1String("KH6")) ? QStringLiteral("KH6") : QString();
}

// The program's own DXCC knowledge, as an import run has it: the shipped DXCC database, its
// resolver, and the installed country file with the database's prefixes adopted.
struct ShippedDxcc {
    // Members are initialised in the order they are declared: the error log needs the folder and
    // the clock, and the resolver needs the error log and the links. Keep that order when adding
    // one.
    TempFolders folders;
    ManualClock clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC)};
    ErrorLog errorLog{folders.dir.path() + QStringLiteral("/ErrorLog.txt"), clock};
    NoSiblingLinks siblings;
    DxccResolver resolver{errorLog, siblings};
    DxccEntityTable entities;

    // Call this before importer(). The country file has to be loaded before the database's
    // prefixes are adopted, because adopting works on the entities already in the table.
    bool open()
    {
        if (!resolver.openDXCCDatabase(QStringLiteral(TALLYBURN_BUILD_DATA "/Databases/DXCC.db"))
            || !entities.load(DxccEntityTable::defaultPathname()))
            return false;
        entities.adoptDatabasePrefixes(resolver.numberedEntities());
        return true;
    }
    // The callback captures this fixture, so the fixture must stay alive and in place for as long
    // as the importer is used.
    LogImporter importer()
    {
        return LogImporter(entities, [this](const QString& call) { return resolver.lookupSpotPrefix(call); });
    }
};

// Ten QSOs of entities whose prefix is spelled with a dash in spots, some with a DXCC number and
// some without.
const QString DashedEntitiesAdif = QStringLiteral(TALLYBURN_TEST_FIXTURES "/DashedEntities.adi");

// A log as the importer's first version wrote it: no mark, no SpotMode, sub-entities under
// the country file's spelling, and (the fault it had) the QSOs without a DXCC number of such
// an entity in a second row under the resolver's spelling.
bool writeEarlierLog(const QString& pathname)
{
    // The status columns are made from the current field lists, each with an empty default, so the
    // INSERTs below can name just the fields they set. The names are quoted because one such as
    // 20M starts with a digit and is no plain SQL identifier.
    QStringList status;
    for (const QString& field : logschema::bandFields() + logschema::modeFamilyFields())
        status << QStringLiteral("\"%1\" TEXT NOT NULL DEFAULT '' COLLATE NOCASE").arg(field);
    const QStringList statements{
        QStringLiteral(
            "CREATE TABLE QSOs (Id INTEGER PRIMARY KEY, Call TEXT NOT NULL COLLATE NOCASE, "
            "Band TEXT NOT NULL DEFAULT '' COLLATE NOCASE, Mode TEXT NOT NULL DEFAULT '' COLLATE "
            "NOCASE, QsoDate TEXT COLLATE NOCASE, TimeOn TEXT COLLATE NOCASE, Frequency REAL, DXCC "
            "INTEGER, Prefix TEXT COLLATE NOCASE, QslRcvd TEXT COLLATE NOCASE, LotwQslRcvd TEXT "
            "COLLATE NOCASE)"),
        QStringLiteral("CREATE INDEX QSOsCallBand ON QSOs (Call, Band)"),
        QStringLiteral("CREATE INDEX QSOsCallMode ON QSOs (Call, Mode)"),
        QStringLiteral(
            "CREATE TABLE Progress (Prefix TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, DXCC INTEGER, "
            "Entity TEXT COLLATE NOCASE, %1)")
            .arg(status.join(QStringLiteral(", "))),
        QStringLiteral("INSERT INTO QSOs (Call, Band, Mode, DXCC, Prefix, LotwQslRcvd) VALUES "
                       "('3Y0J', '20M', 'CW', 24, '3Y/b', 'Y'), ('3Y0X', '40M', 'SSB', NULL, '3Y-P', '')"),
        QStringLiteral(
            "INSERT INTO Progress (Prefix, DXCC, Entity, \"20M\", CW) VALUES ('3Y/b', 24, 'Bouvet', "
            "'V', 'V')"),
        QStringLiteral("INSERT INTO Progress (Prefix, DXCC, Entity) VALUES ('3Y/p', 199, 'Peter 1 Island')"),
        QStringLiteral("INSERT INTO Progress (Prefix, \"40M\", PHONE) VALUES ('3Y-P', 'W', 'W')"),
        QStringLiteral(
            "INSERT INTO Progress (Prefix, DXCC, Entity, \"15M\") VALUES ('K', 291, 'United States', "
            "'F')"),
    };
    // Every statement goes through a connection of its own and is committed by itself. The first
    // failure ends the loop, which leaves a partly built file, so callers must check the result.
    for (const QString& statement : statements)
        if (!execOn(pathname, statement))
            return false;
    return true;
}

// The export lies outside the program's home folder and the log inside it. That way a listing of
// the home folder shows what the import wrote and not what the test put there.
struct ImportFixture {
    TempFolders folders;
    DxccEntityTable entities;
    QString adifPath = folders.dir.path() + QStringLiteral("/export.adi");
    QString logPath = folders.home() + QStringLiteral("/Log.db");

    ImportFixture()
    {
        entities.parse(CountryFile);
        writeFile(adifPath, Export);
    }
    // Hidden files are included, so a temporary or journal file left by an import shows up even if
    // its name starts with a dot. Folders are not listed.
    QStringList folderEntries() const
    {
        return QDir(folders.home()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

} // namespace

// Qt Test runs the private slots as tests and takes the rows of a test from the slot of the same
// name with _data added. The class keeps no state between them, so a new test needs its own
// fixture and a declaration here.
class TestAdifImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countryFile();
    void installedCountryFile();
    void spotMode_data();
    void spotMode();
    void workedSpotMode_data();
    void workedSpotMode();
    void spotBand_data();
    void spotBand();
    void importReport();
    void importedLogAnswersTheLookups_data();
    void importedLogAnswersTheLookups();
    void importedLogWorkedFlags_data();
    void importedLogWorkedFlags();
    void qsoRowsInTheSpotVocabulary();
    void tablesAndIndexes();
    void mfskFamilyIsWorkedInMfskSpots();
    void failedImportLeavesTheLogAlone_data();
    void failedImportLeavesTheLogAlone();
    void replacementDoesNotDisturbAnOpenReader();
    void commandPointsTheSettingAtTheNewLog_data();
    void commandPointsTheSettingAtTheNewLog();
    void commandWithLogLeavesTheSetting();
    void syntheticLogImportsWhole();
    void dashedEntitiesMatchTheSpotsPrefixes_data();
    void dashedEntitiesMatchTheSpotsPrefixes();
    void earlierLogIsReadThenRepaired();
    void onlyTheImportersLogsAreReplaced_data();
    void onlyTheImportersLogsAreReplaced();
    void digitalDxccCountsDataModesAsRtty_data();
    void digitalDxccCountsDataModesAsRtty();
    void commandCountsByTheDigitalSetting();
};

void TestAdifImport::countryFile()
{
    DxccEntityTable table;
    table.parse(CountryFile);
    QCOMPARE(table.entities().size(), size_t(6));
    QCOMPARE(table.byNumber(291)->prefix, QStringLiteral("K"));
    QCOMPARE(table.byNumber(230)->name, QStringLiteral("Fed. Rep. of Germany"));
    // The spelling the resolver gives, so that spots of the entity find its QSOs.
    QCOMPARE(table.byNumber(489)->prefix, QStringLiteral("3D2-C"));
    QCOMPARE(table.byNumber(248)->prefix, QStringLiteral("I")); // not the WAE area *IT9
    // An unknown number gives null, and so does 0, the value that record 10 of the export carries.
    QVERIFY(!table.byNumber(999));
    QVERIFY(!table.byNumber(0));
}

void TestAdifImport::installedCountryFile()
{
    DxccEntityTable table;
    QVERIFY2(table.load(DxccEntityTable::defaultPathname()), qPrintable(table.error()));
    // This is a floor and not an exact count, so a newer country file with a few entities more or
    // less still passes.
    QVERIFY(table.entities().size() > 300);
    QCOMPARE(table.byNumber(291)->prefix, QStringLiteral("K"));
    QCOMPARE(table.byNumber(110)->prefix, QStringLiteral("KH6"));
    QCOMPARE(table.byNumber(206)->prefix, QStringLiteral("OE"));
    QCOMPARE(table.byNumber(1)->prefix, QStringLiteral("VE"));
    // The same table is used again after a good load, which shows that a later failure is still
    // reported by both the return value and error().
    QVERIFY(!table.load(QStringLiteral("/nonexistent/cty.csv")));
    QVERIFY(!table.error().isEmpty());
}

// Each row gives MODE, SUBMODE and the word a spot would use. Both fields matter because loggers
// differ: the same QSO may be logged as PSK with submode PSK31 or as PSK31 alone, and both must
// end up as PSK.
void TestAdifImport::spotMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("submode");
    QTest::addColumn<QString>("spotMode");
    QTest::newRow("SSB/USB") << "SSB"
                             << "USB"
                             << "SSB";
    QTest::newRow("SSB/LSB") << "SSB"
                             << "LSB"
                             << "SSB";
    QTest::newRow("USB as a mode") << "USB"
                                   << ""
                                   << "SSB";
    QTest::newRow("ssb lower case") << "ssb"
                                    << ""
                                    << "SSB";
    QTest::newRow("PSK/PSK31") << "PSK"
                               << "PSK31"
                               << "PSK";
    QTest::newRow("PSK31 as a mode") << "PSK31"
                                     << ""
                                     << "PSK";
    QTest::newRow("BPSK63") << "BPSK63"
                            << ""
                            << "PSK";
    QTest::newRow("FT8") << "FT8"
                         << ""
                         << "FT8";
    // FT4 is logged as a submode of MFSK. It has to keep its own name here, while MFSK16 in the
    // next row falls back to its family. The step that merges them for the worked lookups is
    // workedSpotMode, tested further down.
    QTest::newRow("MFSK/FT4 keeps FT4") << "MFSK"
                                        << "FT4"
                                        << "FT4";
    QTest::newRow("MFSK/MFSK16") << "MFSK"
                                 << "MFSK16"
                                 << "MFSK";
    QTest::newRow("HELL/FMHELL") << "HELL"
                                 << "FMHELL"
                                 << "HELL";
    // The name begins with PSK, so a test for that beginning alone would put it into the wrong
    // family.
    QTest::newRow("PSKHELL is Hellschreiber") << "PSKHELL"
                                              << ""
                                              << "HELL";
    QTest::newRow("RTTY") << "RTTY"
                          << ""
                          << "RTTY";
    QTest::newRow("CW/PCW") << "CW"
                            << "PCW"
                            << "CW";
    QTest::newRow("AM") << "AM"
                        << ""
                        << "AM";
    QTest::newRow("FM") << "FM"
                        << ""
                        << "FM";
    QTest::newRow("SSTV") << "SSTV"
                          << ""
                          << "SSTV";
    // A mode without a counterpart is passed on as logged and not emptied, so the QSO keeps its
    // mode in the log. The variant in the submode is dropped.
    QTest::newRow("a mode spots have no word for") << "OLIVIA"
                                                   << "OLIVIA 8/250"
                                                   << "OLIVIA";
    QTest::newRow("submode alone") << ""
                                   << "USB"
                                   << "SSB";
    QTest::newRow("none") << ""
                          << ""
                          << "";
}

void TestAdifImport::spotMode()
{
    QFETCH(QString, mode);
    QFETCH(QString, submode);
    QFETCH(QString, spotMode);
    QCOMPARE(adif::spotMode(mode, submode), spotMode);
}

void TestAdifImport::workedSpotMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("spotMode");
    // These modes all have to be found by a spot that says MFSK. The list mixes plain names,
    // variants such as JT65A and one name in lower case, so the mapping may not depend on exact
    // spelling in capitals.
    for (const char* mode : {"FT8", "FT4", "FST4", "FST4W", "JS8", "Q65", "MSK144", "JT65", "JT65A", "JT65B",
                             "JT9", "JT4", "JT6M", "JT44", "ISCAT", "FSK441", "MFSK", "MFSK16", "ft8"})
        QTest::newRow(mode) << mode << "MFSK";
    // The modes outside that family map to themselves, the empty one included. An empty string
    // makes a poor row name, so that row is called "empty".
    for (const char* mode : {"SSB", "CW", "RTTY", "PSK", "HELL", "AM", "FM", "SSTV", "OLIVIA", ""})
        QTest::newRow(*mode ? mode : "empty") << mode << mode;
}

void TestAdifImport::workedSpotMode()
{
    QFETCH(QString, mode);
    QFETCH(QString, spotMode);
    QCOMPARE(adif::workedSpotMode(mode), spotMode);
}

// Each row gives a band name and a frequency in MHz that must lead to the same spot band. The
// edges count as inside: 1.8 is still 160M and 7.3 still 40M, while 7.31 belongs to no band and
// gives an empty name.
void TestAdifImport::spotBand_data()
{
    QTest::addColumn<QString>("band");
    QTest::addColumn<double>("mhz");
    QTest::addColumn<QString>("spotBand");
    QTest::newRow("20m") << "20m" << 14.025 << "20M";
    QTest::newRow("70cm") << "70cm" << 432.1 << "70CM";
    QTest::newRow("2m") << "2m" << 144.3 << "2M";
    QTest::newRow("160m lower edge") << "160m" << 1.8 << "160M";
    QTest::newRow("40m upper edge") << "40M" << 7.3 << "40M";
    // Here the name really changes: ADIF calls the band 13cm and spots call it 12CM. A lookup with
    // the ADIF name in capitals would miss it.
    QTest::newRow("13cm is the spots' 12CM") << "13cm" << 2320.1 << "12CM";
    QTest::newRow("1.25m") << "1.25m" << 223.5 << "1.25M";
    QTest::newRow("23cm") << "23cm" << 1296.2 << "23CM";
    QTest::newRow("60m") << "60m" << 5.36 << "60M";
    QTest::newRow("no band, off every band") << "" << 7.31 << "";
    QTest::newRow("garbage") << "twenty" << 0.0 << "";
}

void TestAdifImport::spotBand()
{
    QFETCH(QString, band);
    QFETCH(double, mhz);
    QFETCH(QString, spotBand);
    // The empty and the unreadable band both expect an empty name. QString() compares equal to an
    // empty string that is not null, so either kind of result passes.
    if (!band.isEmpty() && band != QLatin1String("twenty"))
        QCOMPARE(adif::spotBand(band), spotBand);
    else
        QCOMPARE(adif::spotBand(band), QString());
    QCOMPARE(adif::bandOfFrequencyMHz(mhz), spotBand);
}

// The figures follow from the numbered records of the export. Changing a record there means
// working out these counts again, and those in the command test, which expects the same totals in
// its output.
void TestAdifImport::importReport()
{
    ImportFixture f;
    LogImporter importer(f.entities, resolve);
    QVERIFY2(importer.importAdif(f.adifPath, f.logPath), qPrintable(importer.error()));
    const LogImportReport& report = importer.report();
    // The 13 records split into 11 imported and 2 skipped. A QSO without an entity still counts as
    // imported.
    QCOMPARE(report.recordsRead, 13);
    QCOMPARE(report.qsosImported, 11);
    QCOMPARE(report.skipped.size(), size_t(2));
    // Records are counted from 1 and include the skipped ones, so the number matches the numbering
    // in the export.
    QCOMPARE(report.skipped[0].record, 7);
    QVERIFY(report.skipped[0].reason.contains(QLatin1String("not a number")));
    // The offset is that of the record's first tag in bytes from the start of the file, header
    // included, so a user can find the place in an editor.
    QCOMPARE(report.skipped[0].offset, qsizetype(Export.indexOf("<call:x>")));
    QCOMPARE(report.skipped[1].record, 8);
    QCOMPARE(report.skipped[1].reason, QStringLiteral("no CALL"));
    QCOMPARE(report.qsosWithoutEntity, 2); // the /MM and the unknown entity 999
    QCOMPARE(report.entities, 6);          // every entity of the country file
    QCOMPARE(report.entitiesWorked, 5);    // all but I
    QCOMPARE(report.entitiesConfirmed, 3); // K, DL, JA
    // The unknown number 999 is worth a warning, but the 0 of the maritime mobile QSO is not. Both
    // are in the count of two above.
    QCOMPARE(report.warnings.size(), 1);
    QVERIFY(report.warnings.first().contains(QLatin1String("999")));
    // Nothing but the log is left behind.
    QCOMPARE(f.folderEntries(), QStringList{QStringLiteral("Log.db")});
}

// In the answers F stands for confirmed, W for worked without a confirmation, U for not worked,
// and ? for a prefix, band or mode that has no field to look in. Each row asks for one prefix by
// band, by mode and as a whole, and the three answers can differ.
void TestAdifImport::importedLogAnswersTheLookups_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("bandProgress");
    QTest::addColumn<QString>("modeProgress");
    QTest::addColumn<QString>("countryProgress");
    // K: 20M LoTW (V) beats the FT8 card; SSB through LoTW; CW by a card written "y".
    QTest::newRow("K 20M SSB") << "K"
                               << "20M"
                               << "SSB"
                               << "F"
                               << "F"
                               << "F";
    QTest::newRow("K usb") << "K"
                           << "20M"
                           << "usb"
                           << "F"
                           << "F"
                           << "F";
    // K has no QSO on 40M, so the band answer is U. Record 11 is a CW contact confirmed by card on
    // 20M, which makes the mode answer F whatever band was asked for.
    QTest::newRow("K CW") << "K"
                          << "40M"
                          << "CW"
                          << "U"
                          << "F"
                          << "F";
    QTest::newRow("K 15M RTTY, apostrophe call") << "K"
                                                 << "15M"
                                                 << "RTTY"
                                                 << "W"
                                                 << "W"
                                                 << "F";
    QTest::newRow("K PSK never worked") << "K"
                                        << "10M"
                                        << "PSK"
                                        << "U"
                                        << "U"
                                        << "F";
    // The band and the country are confirmed, but the mode has no family of its own. The answer is
    // ? and not U, since U would claim that the mode is still needed.
    QTest::newRow("K FT8 counts in no family") << "K"
                                               << "20M"
                                               << "FT8"
                                               << "F"
                                               << "?"
                                               << "F";
    // Record 2 has no BAND field. Its 14.025 MHz places it on 20M, and the card makes it F there,
    // while record 3 leaves 40M merely worked.
    QTest::newRow("DL band from FREQ, card") << "DL"
                                             << "20M"
                                             << "CW"
                                             << "F"
                                             << "F"
                                             << "F";
    QTest::newRow("DL 40M worked") << "DL"
                                   << "40M"
                                   << "CW"
                                   << "W"
                                   << "F"
                                   << "F";
    // 70CM has no Progress field: JA's only QSO shows in its phone family alone.
    QTest::newRow("JA 70CM") << "JA"
                             << "70CM"
                             << "FM"
                             << "U"
                             << "F"
                             << "U";
    QTest::newRow("KH6 by the resolver") << "KH6"
                                         << "10M"
                                         << "PSK"
                                         << "W"
                                         << "W"
                                         << "W";
    // The country file writes 3D2/c and the log stores 3D2-C. The lookup has to accept either
    // separator and any case.
    QTest::newRow("sub-entity, any case") << "3d2/C"
                                          << "20M"
                                          << "CW"
                                          << "W"
                                          << "W"
                                          << "W";
    QTest::newRow("entity never worked") << "I"
                                         << "20M"
                                         << "CW"
                                         << "U"
                                         << "U"
                                         << "U";
    // The starred row was not taken over as an entity, so there is no Progress row for IT9 and all
    // three answers are ?.
    QTest::newRow("WAE area is no entity") << "IT9"
                                           << "20M"
                                           << "CW"
                                           << "?"
                                           << "?"
                                           << "?";
    // An unknown band spoils the band answer alone. The mode and country answers do not depend on
    // it.
    QTest::newRow("unknown band") << "K"
                                  << "?"
                                  << "CW"
                                  << "?"
                                  << "F"
                                  << "F";
}

void TestAdifImport::importedLogAnswersTheLookups()
{
    QFETCH(QString, prefix);
    QFETCH(QString, band);
    QFETCH(QString, mode);
    QFETCH(QString, bandProgress);
    QFETCH(QString, modeProgress);
    QFETCH(QString, countryProgress);
    ImportFixture f;
    LogImporter importer(f.entities, resolve);
    QVERIFY(importer.importAdif(f.adifPath, f.logPath));
    // The clock and the error log are declared before the log module that uses them, so they are
    // destroyed after it.
    ManualClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC));
    ErrorLog errorLog(f.folders.dir.path() + QStringLiteral("/ErrorLog.txt"), clock);
    SettingsStore settings(f.folders.configRoot());
    LogDatabaseModule log(settings, errorLog);
    log.openLog(f.logPath);
    QVERIFY(log.isLogOpen());
    QCOMPARE(log.getBandProgress(prefix, band), bandProgress);
    QCOMPARE(log.getModeProgress(prefix, mode), modeProgress);
    QCOMPARE(log.getCountryProgress(prefix), countryProgress);
}

// The three flags ask whether the call is in the log at all, on the band, and in the mode. Band
// and mode are looked up separately, so a call can be worked on a band and in a mode without one
// QSO having both.
void TestAdifImport::importedLogWorkedFlags_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("worked");
    QTest::addColumn<bool>("onBand");
    QTest::addColumn<bool>("inMode");
    QTest::newRow("SSB stored for USB") << "QA1ABC"
                                        << "20M"
                                        << "SSB" << true << true << true;
    // Both narrower flags are false for different reasons: QA1ABC has no QSO on 40M, and the log
    // stores SSB where the question says USB. The lookup does not translate the mode, so callers
    // have to pass the spots' word.
    QTest::newRow("USB is not the stored mode") << "QA1ABC"
                                                << "40M"
                                                << "USB" << true << false << false;
    // The quote in the call would end an SQL string too early if the call were pasted into the
    // query text. The lower case also checks that the comparison ignores case.
    QTest::newRow("apostrophe") << "qa1b'cd"
                                << "15M"
                                << "RTTY" << true << true << true;
    QTest::newRow("70CM") << "JA1XX"
                          << "70CM"
                          << "FM" << true << true << true;
    QTest::newRow("FT8 is worked in MFSK") << "QA2FTE"
                                           << "20M"
                                           << "MFSK" << true << true << true;
    // The question is put to the SpotMode column, which holds MFSK for this QSO. FT8 stays in the
    // Mode column but does not match here.
    QTest::newRow("FT8 is no spot's mode") << "QA2FTE"
                                           << "20M"
                                           << "FT8" << true << true << false;
    QTest::newRow("PSK31 stored as PSK") << "KH6ZZZ"
                                         << "10M"
                                         << "PSK" << true << true << true;
    QTest::newRow("band from FREQ") << "DL1AA"
                                    << "20M"
                                    << "CW" << true << true << true;
    QTest::newRow("without an entity, still logged") << "QA1AB/MM"
                                                     << "20M"
                                                     << "CW" << true << true << true;
    // Record 7 was skipped for its unreadable length, so no trace of the call may be in the log.
    QTest::newRow("the malformed record is not") << "BAD1"
                                                 << "20M"
                                                 << "CW" << false << false << false;
}

void TestAdifImport::importedLogWorkedFlags()
{
    QFETCH(QString, call);
    QFETCH(QString, band);
    QFETCH(QString, mode);
    QFETCH(bool, worked);
    QFETCH(bool, onBand);
    QFETCH(bool, inMode);
    ImportFixture f;
    LogImporter importer(f.entities, resolve);
    QVERIFY(importer.importAdif(f.adifPath, f.logPath));
    ManualClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC));
    ErrorLog errorLog(f.folders.dir.path() + QStringLiteral("/ErrorLog.txt"), clock);
    SettingsStore settings(f.folders.configRoot());
    LogDatabaseModule log(settings, errorLog);
    log.openLog(f.logPath);
    QCOMPARE(log.callWorked(call), worked);
    QCOMPARE(log.callWorkedOnBand(call, band), onBand);
    QCOMPARE(log.callWorkedInMode(call, mode), inMode);
}

void TestAdifImport::qsoRowsInTheSpotVocabulary()
{
    ImportFixture f;
    LogImporter importer(f.entities, resolve);
    QVERIFY(importer.importAdif(f.adifPath, f.logPath));
    // Sorting by Id makes the order of the rows certain where a condition matches more than one
    // QSO.
    const auto row = [&](const QString& columns, const QString& where) {
        return queryOn(f.logPath,
                       QStringLiteral("SELECT %1 FROM QSOs WHERE %2 ORDER BY Id").arg(columns, where));
    };
    // In SQLite a join with || gives NULL as soon as one part is NULL, so the full string also
    // proves that none of the columns is empty in that sense. The date 20240301 and the time 1200
    // are stored as 2024-03-01 and 12:00:00. The Mode condition leaves out record 11, the CW
    // contact with the same station.
    QCOMPARE(
        row(QStringLiteral("Band || '|' || Mode || '|' || QsoDate || '|' || TimeOn || '|' || DXCC || '|' || "
                           "Prefix || '|' || LotwQslRcvd"),
            QStringLiteral("Call = 'QA1ABC' AND Mode = 'SSB'")),
        QStringList{QStringLiteral("20M|SSB|2024-03-01|12:00:00|291|K|Y")});
    // The log keeps frequencies in kHz, so FREQ 14.025 becomes 14025.0. The band in the condition
    // was itself worked out from that frequency.
    QCOMPARE(
        row(QStringLiteral("Band || '|' || Frequency"), QStringLiteral("Call = 'DL1AA' AND Band = '20M'")),
        QStringList{QStringLiteral("20M|14025.0")});
    // A time of six digits keeps its seconds, while the four digits of record 1 were filled up
    // with 00.
    QCOMPARE(row(QStringLiteral("TimeOn"), QStringLiteral("Call = '3D2CRA'")),
             QStringList{QStringLiteral("12:34:56")});
    // A QSO without an entity is stored with a NULL prefix and not with an empty one.
    QCOMPARE(row(QStringLiteral("Prefix IS NULL"), QStringLiteral("Call IN ('QA1AB/MM', 'ZZ9ZZ')")),
             (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
    QCOMPARE(row(QStringLiteral("Mode"), QStringLiteral("Call = 'KH6ZZZ'")),
             QStringList{QStringLiteral("PSK")});
    QCOMPARE(row(QStringLiteral("count(*)"), QStringLiteral("1")), QStringList{QStringLiteral("11")});
}

void TestAdifImport::tablesAndIndexes()
{
    ImportFixture f;
    LogImporter importer(f.entities, resolve);
    QVERIFY(importer.importAdif(f.adifPath, f.logPath));
    // The comparison fixes the names and the order of all Progress columns. Adding a band or a
    // family to the schema has to be matched here.
    QCOMPARE(queryOn(f.logPath, QStringLiteral("SELECT name FROM pragma_table_info('Progress')")),
             (QStringList{"Prefix", "DXCC", "Entity", "160M", "80M", "40M", "30M", "20M", "17M", "15M", "12M",
                          "10M", "6M", "2M", "PHONE", "CW", "RTTY", "PSK"}));
    // Here the check covers just the three columns named, so QSOs may gain others without breaking
    // it.
    QCOMPARE(queryOn(f.logPath, QStringLiteral("SELECT name FROM pragma_table_info('QSOs') WHERE name IN "
                                               "('Call', 'Band', 'Mode') ORDER BY cid")),
             (QStringList{"Call", "Band", "Mode"}));
    // Every lookup is an index search, never a scan of the table.
    const QStringList lookups{
        QStringLiteral("SELECT * FROM Progress WHERE Prefix = 'k'"),
        QStringLiteral("SELECT 1 FROM QSOs WHERE Call = 'qa1abc' LIMIT 1"),
        QStringLiteral("SELECT 1 FROM QSOs WHERE Call = 'qa1abc' AND Band = '20m' LIMIT 1"),
        QStringLiteral("SELECT 1 FROM QSOs WHERE Call = 'qa1abc' AND SpotMode = 'mfsk' LIMIT 1"),
    };
    for (const QString& lookup : lookups) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plan"));
        db.setDatabaseName(f.logPath);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The statement is explained and not run. The fourth column of each result row, index 3,
        // holds the text that says how SQLite reaches a table.
        QVERIFY(q.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + lookup));
        QStringList plan;
        while (q.next())
            plan << q.value(3).toString();
        // The query is finished and the handle replaced by an empty one before the connection is
        // removed, because Qt complains about a connection still in use. The next pass adds the
        // same name again.
        q.finish();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("plan"));
        // SEARCH means that SQLite goes in through an index or key, SCAN that it walks the whole
        // table. Both words are checked, since a plan of several steps could contain one of each.
        QVERIFY2(plan.join(QLatin1Char(' ')).contains(QLatin1String("SEARCH")), qPrintable(plan.join(' ')));
        QVERIFY2(!plan.join(QLatin1Char(' ')).contains(QLatin1String("SCAN")), qPrintable(plan.join(' ')));
    }
}

void TestAdifImport::mfskFamilyIsWorkedInMfskSpots()
{
    ImportFixture f;
    // This replaces the fixture's usual export. Three stations are logged in modes of the MFSK
    // family, each written differently, and one in SSB for contrast.
    writeFile(f.adifPath, "<call:6>QA3FTE <band:3>20M <mode:3>FT8 <dxcc:3>291 <eor>\n"
                          "<call:6>QA4FTF <band:3>20M <mode:4>MFSK <submode:3>FT4 <dxcc:3>291 <eor>\n"
                          "<call:6>QA5JTA <band:3>20M <mode:4>JT65 <submode:5>JT65A <dxcc:3>291 <eor>\n"
                          "<call:6>QA6SSB <band:3>20M <mode:3>SSB <dxcc:3>291 <eor>\n");
    LogImporter importer(f.entities, resolve);
    QVERIFY2(importer.importAdif(f.adifPath, f.logPath), qPrintable(importer.error()));
    // The logged mode is kept; the spots' word stands beside it.
    QCOMPARE(queryOn(f.logPath,
                     QStringLiteral("SELECT Call || '|' || Mode || '|' || SpotMode FROM QSOs ORDER BY Id")),
             (QStringList{"QA3FTE|FT8|MFSK", "QA4FTF|FT4|MFSK", "QA5JTA|JT65A|MFSK", "QA6SSB|SSB|SSB"}));

    ManualClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC));
    ErrorLog errorLog(f.folders.dir.path() + QStringLiteral("/ErrorLog.txt"), clock);
    SettingsStore settings(f.folders.configRoot());
    LogDatabaseModule log(settings, errorLog);
    log.openLog(f.logPath);
    QVERIFY(log.isLogOpen());
    // The annotator works on top of the log module, so the log is opened and the award settings
    // are loaded before the first annotate call.
    QVERIFY(log.loadAwardSettings());
    LogSpotAnnotator annotator(log);
    SpotAnnotator& a = annotator;
    for (const char* call : {"QA3FTE", "QA4FTF", "QA5JTA"}) {
        const SpotAnnotation mfsk =
            a.annotate(QLatin1String(call), QStringLiteral("20M"), QStringLiteral("MFSK"), {});
        // An MFSK spot finds the FT8, FT4 and JT65A contacts alike. The CW question that follows
        // makes sure that the mode is really compared and that not every mode comes back as
        // worked.
        QVERIFY2(mfsk.bandWorked && mfsk.modeWorked, call);
        QVERIFY2(!a.annotate(QLatin1String(call), QStringLiteral("20M"), QStringLiteral("CW"), {}).modeWorked,
                 call);
    }
    QVERIFY(
        !a.annotate(QStringLiteral("QA6SSB"), QStringLiteral("20M"), QStringLiteral("MFSK"), {}).modeWorked);
    QVERIFY(
        a.annotate(QStringLiteral("QA6SSB"), QStringLiteral("20M"), QStringLiteral("SSB"), {}).modeWorked);
    // Award progress keeps its meaning: an FT8 QSO counts in no mode family.
    QCOMPARE(log.getModeProgress(QStringLiteral("K"), QStringLiteral("MFSK")), QStringLiteral("?"));
    // CW has a family but no QSO, hence U. MFSK has no family at all, hence ?. SSB is W because
    // its record carries no confirmation.
    QCOMPARE(log.getModeProgress(QStringLiteral("K"), QStringLiteral("CW")), QStringLiteral("U"));
    QCOMPARE(log.getModeProgress(QStringLiteral("K"), QStringLiteral("SSB")), QStringLiteral("W"));
}

void TestAdifImport::failedImportLeavesTheLogAlone_data()
{
    QTest::addColumn<QByteArray>("adif");
    QTest::addColumn<QString>("why");
    // A null array tells the test to write no file, whereas an empty but non-null one would create
    // an empty file.
    QTest::newRow("missing ADIF file") << QByteArray() << "cannot read";
    QTest::newRow("no QSO that can be read") << QByteArray("<call:x>A<eor><band:3>20M<eor>") << "no QSO";
    // The literal is split after \x7f because E is a hex digit and would be read as part of the
    // escape. The array is 17 bytes long: one for the escape and 16 for the text up to the
    // newline.
    QTest::newRow("not an ADIF file at all") << QByteArray("\x7f"
                                                           "ELF binary junk\n",
                                                           17)
                                             << "no QSO";
}

void TestAdifImport::failedImportLeavesTheLogAlone()
{
    QFETCH(QByteArray, adif);
    QFETCH(QString, why);
    ImportFixture f;
    LogImporter importer(f.entities, resolve);
    QVERIFY(importer.importAdif(f.adifPath, f.logPath));
    // The first import succeeds and gives a good log. Its bytes are kept so that the comparison
    // after the failure notices any change, even one that a query would not show.
    const QByteArray before = readFile(f.logPath);

    const QString second = f.folders.dir.path() + QStringLiteral("/second.adi");
    if (!adif.isNull())
        writeFile(second, adif);
    QVERIFY(!importer.importAdif(second, f.logPath));
    QVERIFY2(importer.error().contains(why), qPrintable(importer.error()));
    QCOMPARE(readFile(f.logPath), before);
    // A new log that was begun and given up must not stay in the folder under another name.
    QCOMPARE(f.folderEntries(), QStringList{QStringLiteral("Log.db")});
}

void TestAdifImport::replacementDoesNotDisturbAnOpenReader()
{
    ImportFixture f;
    LogImporter importer(f.entities, resolve);
    QVERIFY(importer.importAdif(f.adifPath, f.logPath));
    ManualClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC));
    ErrorLog errorLog(f.folders.dir.path() + QStringLiteral("/ErrorLog.txt"), clock);
    SettingsStore settings(f.folders.configRoot());
    LogDatabaseModule log(settings, errorLog);
    log.openLog(f.logPath);
    QCOMPARE(log.getBandProgress(QStringLiteral("I"), QStringLiteral("20M")), QStringLiteral("U"));

    // A target that cannot be replaced fails without leaving anything behind.
    const QString folder = f.folders.home() + QStringLiteral("/Folder.db");
    // A folder stands where the log should go, so nothing can be put in its place. The import has
    // to report that, and the folder must survive.
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(!importer.importAdif(f.adifPath, folder));
    QVERIFY(QFileInfo(folder).isDir());

    writeFile(f.adifPath, "<call:5>I1ABC<band:3>20M<mode:2>CW<dxcc:3>248<qsl_rcvd:1>Y<eor>");
    // The new export holds a single confirmed QSO with Italy and none with QA1ABC. Writing into
    // the open file in place could let the reader see this too early, so the two checks below
    // guard the way the file is replaced.
    QVERIFY(importer.importAdif(f.adifPath, f.logPath));
    // The open log keeps answering from what it opened, until it is opened again.
    QCOMPARE(log.getBandProgress(QStringLiteral("I"), QStringLiteral("20M")), QStringLiteral("U"));
    QVERIFY(log.callWorked(QStringLiteral("QA1ABC")));
    log.openLog(f.logPath);
    // After opening again Italy is confirmed and QA1ABC is gone: an import replaces the earlier
    // content and does not add to it.
    QCOMPARE(log.getBandProgress(QStringLiteral("I"), QStringLiteral("20M")), QStringLiteral("F"));
    QVERIFY(!log.callWorked(QStringLiteral("QA1ABC")));
    // The listing holds files alone, so Folder.db does not appear in it although it still exists.
    QCOMPARE(QDir(f.folders.home()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Log.db")});
}

// The first column is a keyword that the test turns into a path, and "pointed" says whether the
// setting names the new log afterwards. A setting that names an existing log of another path is
// left as the user had it, but one that leads nowhere is moved to the new log.
void TestAdifImport::commandPointsTheSettingAtTheNewLog_data()
{
    QTest::addColumn<QString>("setting"); // "", "missing" or "existing"
    QTest::addColumn<bool>("pointed");
    QTest::addColumn<QString>("says");
    QTest::newRow("no log yet") << "" << true << "now names";
    QTest::newRow("a log that is gone") << "missing" << true << "now names";
    QTest::newRow("another existing log") << "existing" << false << "left unchanged";
    QTest::newRow("this very log") << "same" << true << "already names";
}

void TestAdifImport::commandPointsTheSettingAtTheNewLog()
{
    QFETCH(QString, setting);
    QFETCH(bool, pointed);
    QFETCH(QString, says);
    ImportFixture f;
    SettingsStore settings(f.folders.configRoot());
    // No log path is given in the options, so the import goes to this default place below the home
    // folder.
    const QString defaultLog = f.folders.home() + QStringLiteral("/Databases/Log.db");
    QString before;
    if (setting == QLatin1String("missing"))
        before = f.folders.home() + QStringLiteral("/Gone.db");
    if (setting == QLatin1String("existing")) {
        before = f.folders.home() + QStringLiteral("/Brinmark.db");
        writeLog(before, {}, {});
    }
    // The setting already names the default log, and that file exists. It has the log's own
    // tables, so the import may replace it, and the setting needs no change.
    if (setting == QLatin1String("same")) {
        before = defaultLog;
        QDir().mkpath(f.folders.home() + QStringLiteral("/Databases"));
        writeLog(before, {}, {});
    }
    settings.save(settings::logPathname(), before);

    AdifImportOptions options;
    options.adifPathname = f.adifPath;
    options.home = f.folders.home();
    options.resolver = resolve;
    // A country file of our own makes the totals in the output those of the small table. With the
    // installed one the number of entities would differ.
    const QString country = f.folders.dir.path() + QStringLiteral("/cty.csv");
    writeFile(country, CountryFile);
    options.countryFile = country;
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    QCOMPARE(runAdifImport(options, settings, out, err), 0);
    out.flush();
    QVERIFY(QFileInfo(defaultLog).isFile());
    // For "same" both sides of the choice are one path, so what tells it apart from "no log yet"
    // is the message and not the setting.
    QCOMPARE(settings.get(settings::logPathname()), pointed ? defaultLog : before);
    QVERIFY2(outText.contains(says), qPrintable(outText));
    QVERIFY2(outText.contains(QLatin1String("Read 13 QSO records")), qPrintable(outText));
    QVERIFY2(outText.contains(QLatin1String("skipped record 7 (byte")), qPrintable(outText));
    QVERIFY2(outText.contains(QLatin1String("Wrote 11 QSOs")), qPrintable(outText));
    QVERIFY2(outText.contains(QLatin1String("Entities: 6 in Progress, 5 worked, 3 confirmed")),
             qPrintable(outText));
    QCOMPARE(errText, QString());
}

void TestAdifImport::commandWithLogLeavesTheSetting()
{
    ImportFixture f;
    SettingsStore settings(f.folders.configRoot());
    AdifImportOptions options;
    options.adifPathname = f.adifPath;
    options.logPathname = f.folders.dir.path() + QStringLiteral("/Mine.db");
    options.home = f.folders.home();
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    // With a path of its own the log is written there, and the setting stays empty even though it
    // named no log before. No country file or resolver is given, so this also runs the command
    // with those options unset.
    QCOMPARE(runAdifImport(options, settings, out, err), 0);
    QVERIFY(QFileInfo(options.logPathname).isFile());
    QCOMPARE(settings.get(settings::logPathname()), QString());

    // A failure says why on the error stream and writes nothing.
    options.adifPathname = f.folders.dir.path() + QStringLiteral("/none.adi");
    // With the log path cleared the second run would write to the default place. The check for
    // Databases/Log.db below therefore looks where a log would have appeared.
    options.logPathname.clear();
    QCOMPARE(runAdifImport(options, settings, out, err), 1);
    err.flush();
    QVERIFY2(errText.contains(QLatin1String("nothing was written")), qPrintable(errText));
    QVERIFY(!QFileInfo::exists(f.folders.home() + QStringLiteral("/Databases/Log.db")));
    QCOMPARE(settings.get(settings::logPathname()), QString());
}

// This importer is given no resolver, and yet no QSO may end without an entity, so the generated
// records must suit the installed country file. The 20 worked entities come from the generator
// with its other options left alone, and changing those can change the number.
void TestAdifImport::syntheticLogImportsWhole()
{
    TempFolders folders;
    const QString adif = folders.dir.path() + QStringLiteral("/synthetic.adi");
    SyntheticAdifOptions options;
    options.qsos = 3000;
    QVERIFY(writeSyntheticAdif(adif, options));
    DxccEntityTable entities;
    QVERIFY(entities.load(DxccEntityTable::defaultPathname()));
    LogImporter importer(entities);
    QVERIFY(importer.importAdif(adif, folders.home() + QStringLiteral("/Log.db")));
    QCOMPARE(importer.report().qsosImported, 3000);
    QCOMPARE(importer.report().skipped.size(), size_t(0));
    QCOMPARE(importer.report().qsosWithoutEntity, 0);
    QCOMPARE(importer.report().entitiesWorked, 20);
}

// Each row names a call of the fixture file, its band, and the prefix that a spot of that call
// carries. Some of these QSOs have a DXCC number and go through the country file, the others go
// through the resolver. The two ways must end at the same spelling, or a spot would not find the
// QSO.
void TestAdifImport::dashedEntitiesMatchTheSpotsPrefixes_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("spotPrefix");
    QTest::addColumn<QString>("bandProgress");
    QTest::newRow("Bouvet by number, LoTW") << "3Y0J"
                                            << "20M"
                                            << "3Y-B"
                                            << "F";
    QTest::newRow("Peter I without a number, card") << "3Y0X"
                                                    << "40M"
                                                    << "3Y-P"
                                                    << "F";
    QTest::newRow("South Orkney by number") << "VP8PJ"
                                            << "15M"
                                            << "VP8-O"
                                            << "W";
    // This and the row above are two contacts with one entity, one with a number and one without.
    // They must share a single Progress row under VP8-O.
    QTest::newRow("South Orkney without one, same row") << "VP8ORK"
                                                        << "17M"
                                                        << "VP8-O"
                                                        << "W";
    QTest::newRow("Clipperton by number") << "TX5S"
                                          << "20M"
                                          << "FO-C"
                                          << "F";
    QTest::newRow("Kerguelen by number") << "FT5XO"
                                         << "30M"
                                         << "FT-X"
                                         << "F";
    QTest::newRow("Crozet without a number") << "FT5WQ"
                                             << "10M"
                                             << "FT-W"
                                             << "W";
    QTest::newRow("Marquesas by number") << "TX7EU"
                                         << "12M"
                                         << "FO-M"
                                         << "W";
    QTest::newRow("Swains without a number") << "KH8SI"
                                             << "20M"
                                             << "KH8-S"
                                             << "W";
    QTest::newRow("Rotuma portable, by number") << "3D2AG/P"
                                                << "40M"
                                                << "3D2-R"
                                                << "F";
}

void TestAdifImport::dashedEntitiesMatchTheSpotsPrefixes()
{
    QFETCH(QString, call);
    QFETCH(QString, band);
    QFETCH(QString, spotPrefix);
    QFETCH(QString, bandProgress);
    ShippedDxcc dxcc;
    // The importer and the resolver share what is loaded here, so nothing below makes sense if it
    // fails.
    QVERIFY(dxcc.open());
    const QString logPath = dxcc.folders.dir.path() + QStringLiteral("/Log.db");
    LogImporter importer = dxcc.importer();
    QVERIFY2(importer.importAdif(DashedEntitiesAdif, logPath), qPrintable(importer.error()));
    QCOMPARE(importer.report().qsosImported, 10);
    QCOMPARE(importer.report().qsosWithoutEntity, 0);

    // What a spot of the call is stored with is what the log filed the QSO under.
    QCOMPARE(dxcc.resolver.recordedPrefix(call), spotPrefix);
    QCOMPARE(queryOn(logPath, QStringLiteral("SELECT Prefix FROM QSOs WHERE Call = '%1'").arg(call)),
             QStringList{spotPrefix});
    // One row for the entity, whether its QSOs carried the number or not.
    QCOMPARE(queryOn(logPath, QStringLiteral("SELECT Prefix FROM Progress WHERE Prefix = '%1' OR DXCC = "
                                             "(SELECT DXCC FROM Progress WHERE Prefix = '%1')")
                                  .arg(spotPrefix)),
             QStringList{spotPrefix});
    // Over the whole table no prefix may keep a slash and no row may lack its number, which a row
    // made from the resolver's answer alone would.
    QCOMPARE(queryOn(logPath, QStringLiteral("SELECT count(*) FROM Progress WHERE Prefix LIKE '%/%' OR DXCC "
                                             "IS NULL")),
             QStringList{QStringLiteral("0")});

    SettingsStore settings(dxcc.folders.configRoot());
    LogDatabaseModule log(settings, dxcc.errorLog);
    log.openLog(logPath);
    QVERIFY(log.isLogOpen());
    QCOMPARE(log.getBandProgress(spotPrefix, band), bandProgress);
    // The country answer is expected to equal the band answer, which holds because no entity in
    // the rows has a better result on another band. Keep that in mind when adding QSOs to the
    // fixture.
    QCOMPARE(log.getCountryProgress(spotPrefix), bandProgress);
}

void TestAdifImport::earlierLogIsReadThenRepaired()
{
    ShippedDxcc dxcc;
    QVERIFY(dxcc.open());
    const QString logPath = dxcc.folders.dir.path() + QStringLiteral("/Log.db");
    QVERIFY(writeEarlierLog(logPath));
    // The file has no mark, so it has to be recognised by its tables. Otherwise the import below
    // would refuse to replace it.
    QVERIFY(LogImporter::isImportersLog(logPath));

    SettingsStore settings(dxcc.folders.configRoot());
    LogDatabaseModule log(settings, dxcc.errorLog);
    // The seven answers are, in order, band, mode and country for 3Y-B, the same for 3Y-P, and the
    // 15M band for K. The same list is asked for before and after the repair.
    const auto progress = [&log] {
        return QStringList{log.getBandProgress(QStringLiteral("3Y-B"), QStringLiteral("20M")),
                           log.getModeProgress(QStringLiteral("3Y-B"), QStringLiteral("CW")),
                           log.getCountryProgress(QStringLiteral("3Y-B")),
                           log.getBandProgress(QStringLiteral("3Y-P"), QStringLiteral("40M")),
                           log.getModeProgress(QStringLiteral("3Y-P"), QStringLiteral("SSB")),
                           log.getCountryProgress(QStringLiteral("3Y-P")),
                           log.getBandProgress(QStringLiteral("K"), QStringLiteral("15M"))};
    };
    // Before the repair the spots' spelling finds the old rows, and both rows of Peter I.
    log.openLog(logPath);
    QVERIFY(log.isLogOpen());
    // The V of the 3Y/b row and the F of the K row both read as F. For 3Y-P the numbered row is
    // blank and the other one says W, so W shows that the two rows are read together and the blank
    // one does not hide it.
    QCOMPARE(progress(), (QStringList{"F", "F", "F", "W", "W", "W", "F"}));
    log.closeLog();

    LogImporter importer = dxcc.importer();
    QVERIFY2(importer.importAdif(DashedEntitiesAdif, logPath), qPrintable(importer.error()));
    // SQLite keeps these two numbers in the header of the file. Together they mark the log as the
    // importer's and give the version of its layout.
    QCOMPARE(queryOn(logPath, QStringLiteral("PRAGMA application_id")),
             QStringList{QString::number(logschema::ImporterApplicationId)});
    QCOMPARE(queryOn(logPath, QStringLiteral("PRAGMA user_version")),
             QStringList{QString::number(logschema::LayoutVersion)});
    QCOMPARE(queryOn(logPath, QStringLiteral("SELECT count(*) FROM Progress WHERE Prefix LIKE '%/%'")),
             QStringList{QStringLiteral("0")});
    // Numbers 24 and 199 are the two entities that the old file spelled with a slash. One row for
    // each, in the dash spelling, is what the repair comes to.
    QCOMPARE(
        queryOn(logPath, QStringLiteral("SELECT Prefix FROM Progress WHERE DXCC IN (24, 199) ORDER BY DXCC")),
        (QStringList{"3Y-B", "3Y-P"}));
    log.openLog(logPath);
    // The export holds Peter I on card now; K's old QSO is not in it.
    QCOMPARE(progress(), (QStringList{"F", "F", "F", "F", "F", "F", "U"}));
}

// Each kind is a file that already stands at the target path. "Replaced" being false means that
// the import fails and leaves the file as it was, since it may hold somebody's data.
void TestAdifImport::onlyTheImportersLogsAreReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("this version's log") << "marked" << true;
    QTest::newRow("the first version's log") << "earlier" << true;
    QTest::newRow("the version before the mark") << "unmarked" << true;
    QTest::newRow("another logger's log") << "foreign" << false;
    QTest::newRow("our tables with another program's mark") << "other mark" << false;
    QTest::newRow("a text file") << "text" << false;
    QTest::newRow("an empty file") << "empty" << false;
}

void TestAdifImport::onlyTheImportersLogsAreReplaced()
{
    QFETCH(QString, kind);
    QFETCH(bool, replaced);
    ImportFixture f;
    LogImporter importer(f.entities, resolve);
    const QString target = f.folders.home() + QStringLiteral("/Target.db");
    if (kind == QLatin1String("marked") || kind == QLatin1String("unmarked")
        || kind == QLatin1String("other mark")) {
        QVERIFY(importer.importAdif(f.adifPath, target));
        // Zero is what SQLite gives a file in which these numbers were not set, so the log now
        // looks as if it had been written without a mark. Its tables are all that identifies it.
        if (kind == QLatin1String("unmarked"))
            QVERIFY(execOn(target, QStringLiteral("PRAGMA application_id = 0"))
                    && execOn(target, QStringLiteral("PRAGMA user_version = 0")));
        // The tables are still ours, but a number other than zero that is not the importer's
        // claims the file for another program, and that outweighs the tables.
        if (kind == QLatin1String("other mark"))
            QVERIFY(execOn(target, QStringLiteral("PRAGMA application_id = 1")));
    } else if (kind == QLatin1String("earlier")) {
        QVERIFY(writeEarlierLog(target));
    } else if (kind == QLatin1String("foreign")) {
        // The logging program's own log: the tables the lookups read, and more.
        QVERIFY(execOn(target, QStringLiteral("CREATE TABLE QSOs (Call TEXT, Band TEXT, Mode TEXT, "
                                              "Operator TEXT, Comment TEXT)")));
        // The tables have the names the importer uses but different columns, so a check of the
        // table names alone would wrongly accept the file.
        QVERIFY(execOn(target, QStringLiteral("CREATE TABLE Progress (Prefix TEXT PRIMARY KEY, Country TEXT, "
                                              "Continent TEXT, \"160M\" TEXT)")));
        QVERIFY(execOn(target, QStringLiteral("INSERT INTO QSOs VALUES ('DL1AA', '20M', 'CW', 'me', 'x')")));
    } else if (kind == QLatin1String("text")) {
        writeFile(target, "my notes, not a log\n");
    } else {
        // An existing file of zero bytes is not treated like a missing one: the import refuses it
        // as well.
        writeFile(target, QByteArray());
    }
    // Taken after the file is fully prepared, so the comparison at the end covers what the import
    // did and nothing the test did itself.
    const QByteArray before = readFile(target);

    writeFile(f.adifPath, "<call:5>I1ABC<band:3>20M<mode:2>CW<dxcc:3>248<qsl_rcvd:1>Y<eor>");
    QCOMPARE(importer.importAdif(f.adifPath, target), replaced);
    // The message must be there when the file is refused and absent when it is replaced. A refusal
    // for some other reason, such as an unreadable export, would not pass.
    QCOMPARE(importer.error().contains(QLatin1String("not a log this program wrote")), !replaced);
    if (replaced) {
        QCOMPARE(queryOn(target, QStringLiteral("SELECT Call FROM QSOs")),
                 QStringList{QStringLiteral("I1ABC")});
        // The new file must be recognised in its turn, or the next import could not replace it.
        QVERIFY(LogImporter::isImportersLog(target));
    } else {
        QCOMPARE(readFile(target), before);
    }
    QCOMPARE(f.folderEntries(), QStringList{QStringLiteral("Target.db")});
}

// The families column is what K's Progress row holds, in the order PHONE, CW, RTTY, PSK. The
// export has one QSO confirmed by card, so "||F|" means that it counted for RTTY and nowhere else.
void TestAdifImport::digitalDxccCountsDataModesAsRtty_data()
{
    QTest::addColumn<QByteArray>("qso"); // MODE and SUBMODE fields
    QTest::addColumn<bool>("digital");
    QTest::addColumn<QString>("families"); // PHONE|CW|RTTY|PSK of K
    QTest::addColumn<int>("countedAsRtty");
    QTest::newRow("FT8, off") << QByteArray("<mode:3>FT8") << false << "|||" << 0;
    QTest::newRow("FT8, on") << QByteArray("<mode:3>FT8") << true << "||F|" << 1;
    QTest::newRow("MFSK/FT4, on") << QByteArray("<mode:4>MFSK <submode:3>FT4") << true << "||F|" << 1;
    QTest::newRow("JT65, on") << QByteArray("<mode:4>JT65") << true << "||F|" << 1;
    QTest::newRow("PSK31, off") << QByteArray("<mode:3>PSK <submode:5>PSK31") << false << "|||F" << 0;
    // PSK has a family of its own, so with the setting on the QSO counts twice, for RTTY and for
    // PSK. FT8 has none and counts for RTTY alone.
    QTest::newRow("PSK31, on: RTTY and PSK")
        << QByteArray("<mode:3>PSK <submode:5>PSK31") << true << "||F|F" << 1;
    // The last figure counts QSOs that were moved to RTTY by the setting. A genuine RTTY contact
    // belongs there anyway and leaves the figure at 0.
    QTest::newRow("RTTY, on") << QByteArray("<mode:4>RTTY") << true << "||F|" << 0;
    QTest::newRow("CW, on") << QByteArray("<mode:2>CW") << true << "|F||" << 0;
    QTest::newRow("SSB, on") << QByteArray("<mode:3>SSB") << true << "F|||" << 0;
    // This mode is outside the list that counts as RTTY even with the setting on, so all four
    // fields stay empty.
    QTest::newRow("OLIVIA, on: not counted") << QByteArray("<mode:6>OLIVIA") << true << "|||" << 0;
}

void TestAdifImport::digitalDxccCountsDataModesAsRtty()
{
    QFETCH(QByteArray, qso);
    QFETCH(bool, digital);
    QFETCH(QString, families);
    QFETCH(int, countedAsRtty);
    ImportFixture f;
    writeFile(f.adifPath, "<call:6>QA1ABC <band:3>20M " + qso + " <dxcc:3>291 <qsl_rcvd:1>Y <eor>\n");
    LogImporter importer(f.entities, resolve);
    // The choice has to be made before importAdif, since the families are worked out while the log
    // is written.
    importer.setDataModes(digital ? awards::DataModes::AsRtty : awards::DataModes::OwnFamilies);
    QVERIFY2(importer.importAdif(f.adifPath, f.logPath), qPrintable(importer.error()));
    QCOMPARE(queryOn(f.logPath, QStringLiteral("SELECT PHONE || '|' || CW || '|' || RTTY || '|' || PSK FROM "
                                               "Progress WHERE Prefix = 'K'")),
             QStringList{families});
    QCOMPARE(importer.report().dataQsosAsRtty, countedAsRtty);
    // The worked lookups keep the spots' own modes whatever the setting.
    QCOMPARE(queryOn(f.logPath, QStringLiteral("SELECT count(*) FROM QSOs WHERE SpotMode = 'RTTY'")),
             QStringList{qso.contains("RTTY") ? QStringLiteral("1") : QStringLiteral("0")});
}

void TestAdifImport::commandCountsByTheDigitalSetting()
{
    ImportFixture f;
    writeFile(f.adifPath, "<call:6>QA3FTE <band:3>20M <mode:3>FT8 <dxcc:3>291 <qsl_rcvd:1>Y <eor>\n");
    SettingsStore settings(f.folders.configRoot());
    AdifImportOptions options;
    options.adifPathname = f.adifPath;
    options.logPathname = f.logPath;
    options.home = f.folders.home();
    const QString country = f.folders.dir.path() + QStringLiteral("/cty.csv");
    writeFile(country, CountryFile);
    options.countryFile = country;
    // Each run gets fresh streams, so the text returned is that of one run and the check for a
    // missing line is not misled by an earlier one. The options and the settings store are shared
    // between the runs.
    const auto run = [&] {
        QString outText;
        QString errText;
        QTextStream out(&outText);
        QTextStream err(&errText);
        const int status = runAdifImport(options, settings, out, err);
        out.flush();
        return std::make_pair(status, outText);
    };
    const auto rtty = [&] {
        return queryOn(f.logPath, QStringLiteral("SELECT RTTY FROM Progress WHERE Prefix = 'K'"));
    };
    // With nothing saved for the setting, the confirmed FT8 contact leaves RTTY empty and the
    // output does not mention it.
    auto [status, out] = run();
    QCOMPARE(status, 0);
    QCOMPARE(rtty(), QStringList{QStringLiteral("")});
    QVERIFY2(!out.contains(QLatin1String("as RTTY")), qPrintable(out));

    // The next import counts by the setting as it then stands.
    settings.save(settings::awardDigital(), QStringLiteral("1"));
    // The same export goes to the same path, and the first run's log is replaced because the
    // importer recognises it. The tie assigns to the two names bound above, so the checks below
    // read the second run's results.
    std::tie(status, out) = run();
    QCOMPARE(status, 0);
    QCOMPARE(rtty(), QStringList{QStringLiteral("F")});
    // The output names the setting and the number of QSOs concerned, so a user can see why the
    // RTTY column changed.
    QVERIFY2(out.contains(QLatin1String("counted as RTTY (digital DXCC, Brinmark's Award/AwardDigital): 1")),
             qPrintable(out));
}

// The tests need an application object but no window system, so they can run without a display.
// The moc file is included below because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestAdifImport)
#include "tst_adifimport.moc"
