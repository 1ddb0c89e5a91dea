// The importer on small hand-written country files: overrides, exact callsigns, WAE-only
// entities, sub-entity keys, refusals that name the line, and the all-or-nothing
// replacement of the database.
#include "DxccFixture.h"

#include "knowledge/dxcc/CountryFileImport.h"
#include "knowledge/dxcc/CountryFileParser.h"
#include "knowledge/dxcc/DxccResolver.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace tallyburn;
using namespace tallyburn::test;

namespace {

// Each entity is a header of eight colon-ended fields, then an alias list that may run over
// several lines up to its semicolon. Marks behind an alias override the header for that alias
// alone: (15) the CQ zone, [28] the ITU zone, {AS} the continent, <10.0/-20.0> the position. A
// leading "=" makes an exact callsign, the slash in QA/r a sub-entity, the "*" in *QA5 a WAE-only
// entity. The counts, keys and locations expected further down are derived from this text, so an
// edit here changes them too.
const QByteArray Snippet = R"(Qaland:                   14:  27:  EU:   50.00:   -10.00:    -1.0:  QA:
    QA,QB(15)[28],=QA1XX{AS},QC{AF}<10.0/-20.0>~3.0~,=QA1WA,
    =QA9ZZ/P;
Rockland:                 30:  56:  OC:  -12.00:  -177.00:   -12.0:  QA/r:
    =QA2RR;
Zedland:                  38:  57:  AF:  -26.00:   -31.00:    -2.0:  ZD:
    ZD;
Western Qaland:           14:  27:  AF:   35.00:   -12.00:    -1.0:  *QA5:
    QA5,=QA1WA;
)";

// Hidden names are listed as well, so a dot-named temporary file left beside the database would
// make the comparison with DXCC.db alone fail.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

// Checks go through the whole chain: importText() writes a country file, the importer turns it
// into a database at m_target, and a DxccResolver or plain SQL reads back what arrived. QTest
// calls init() and cleanup() around each test function and each data row, so no row sees the
// database of another. The fuzzing test alone calls the parser directly, without any file.
class TestCountryFileImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void resolvesWhatTheFileSays_data();
    void resolvesWhatTheFileSays();
    void countsAndNotes();
    void zoneOverridesAreKept();
    void entityNumbersPlaceWaeEntities();
    void malformedFilesAreRefusedByLine_data();
    void malformedFilesAreRefusedByLine();
    void aRefusedImportLeavesTheOldDatabase();
    void aGoodImportReplacesTheOldDatabase();
    void aMissingFileIsRefused();
    void damagedFilesNeverBreakTheParser();

private:
    // An empty csv means that no cty.csv is written; one left by an earlier call in the same test
    // stays where it is.
    CountryFileImportResult importText(const QByteArray& text, const QByteArray& csv = {});

    std::unique_ptr<LoggedFolder> m_folder;
    // Holds cty.dat and, where a test wants entity numbers, cty.csv next to it.
    QString m_source;
    // Kept apart from the source folder, so a listing of its folder shows only what the import put
    // there.
    QString m_target;
};

void TestCountryFileImport::init()
{
    // A new folder for every row, built before the two paths because both are derived from it.
    // Without it the check that a refused file leaves no database could trip over an earlier row's
    // result.
    m_folder = std::make_unique<LoggedFolder>();
    m_source = m_folder->folders.dir.path() + QStringLiteral("/source");
    QDir().mkpath(m_source);
    m_target = m_folder->folders.home() + QStringLiteral("/Databases/DXCC.db");
}

void TestCountryFileImport::cleanup()
{
    m_folder.reset();
}

CountryFileImportResult TestCountryFileImport::importText(const QByteArray& text, const QByteArray& csv)
{
    writeFile(m_source + QStringLiteral("/cty.dat"), text);
    if (!csv.isEmpty())
        writeFile(m_source + QStringLiteral("/cty.csv"), csv);
    // Only cty.dat is passed on; the importer finds cty.csv by itself in the same folder, which is
    // why both are written to m_source.
    return CountryFileImport::importFile(m_source + QStringLiteral("/cty.dat"), m_target);
}

void TestCountryFileImport::resolvesWhatTheFileSays_data()
{
    QTest::addColumn<QString>("callsign");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("location");
    QTest::addColumn<int>("area");
    // The callsign doubles as the row name, so a failure names the call at once. The area travels
    // as an int, and the test casts the resolver's answer the same way before comparing.
    const auto row = [](const char* call, const char* prefix, const char* location, OriginArea area) {
        QTest::newRow(call) << QString::fromLatin1(call) << QString::fromLatin1(prefix)
                            << QString::fromLatin1(location) << static_cast<int>(area);
    };
    row("QA1AB", "QA", "Qaland", OriginArea::Europe);
    // QB overrides only its zones, so it keeps the plain location Qaland; zoneOverridesAreKept()
    // looks at the zones themselves.
    row("QB1AB", "QA", "Qaland", OriginArea::Europe);
    // The continent override reaches the origin area through a location of its own.
    row("QA1XX", "QA", "Qaland {AS}", OriginArea::Asia);
    row("QA1XXA", "QA", "Qaland", OriginArea::Europe); // an exact callsign claims nothing longer
    // Three overrides end up in one location name, with the numbers shortened: <10.0/-20.0>
    // becomes <10/-20> and ~3.0~ becomes ~3~.
    row("QC1AB", "QA", "Qaland {AF} <10/-20> ~3~", OriginArea::Africa);
    // An exact callsign may hold a slash, which a prefix alias may not; see the row "slash in a
    // prefix" below.
    row("QA9ZZ/P", "QA", "Qaland", OriginArea::Europe);
    // 3D2/r style: the dashed key reached by the sub-entity designator.
    row("QA1AB/R", "QA-R", "Rockland", OriginArea::Oceania);
    // The prefix QA alone would give Qaland; the exact entry under QA/r wins over it and answers
    // with the key QA-R.
    row("QA2RR", "QA-R", "Rockland", OriginArea::Oceania);
    // WAE-only: counted under the DXCC entity, located on its own continent.
    row("QA5AB", "QA", "Western Qaland", OriginArea::Africa);
    // Listed under both: the WAE entity's finer location wins.
    row("QA1WA", "QA", "Western Qaland", OriginArea::Africa);
    // The control case: one entity, one prefix, no override and no shared callsign.
    row("ZD1AB", "ZD", "Zedland", OriginArea::Africa);
}

void TestCountryFileImport::resolvesWhatTheFileSays()
{
    QFETCH(QString, callsign);
    QFETCH(QString, prefix);
    QFETCH(QString, location);
    QFETCH(int, area);
    const CountryFileImportResult result = importText(Snippet);
    QVERIFY2(result.ok, qPrintable(result.error));
    DxccResolver resolver(m_folder->log, m_folder->siblings);
    QVERIFY(resolver.openDXCCDatabase(m_target));
    // The lookup has to come first, since spotPrefix() and spotLocation() take no callsign and
    // report on the last one asked.
    const std::optional<OriginArea> origin = resolver.getOrigin(callsign);
    QCOMPARE(resolver.spotPrefix(), prefix);
    QCOMPARE(resolver.spotLocation(), location);
    // Must stand before the dereference below: a failed lookup gives an empty optional, and
    // reading that is undefined behaviour.
    QVERIFY(origin.has_value());
    QCOMPARE(static_cast<int>(*origin), area);
}

void TestCountryFileImport::countsAndNotes()
{
    const CountryFileImportResult result = importText(Snippet);
    QVERIFY2(result.ok, qPrintable(result.error));
    // Qaland, Rockland and Zedland. Western Qaland is a WAE-only entity and is counted separately
    // on the next line.
    QCOMPARE(result.entities, 3);
    QCOMPARE(result.waeOnlyEntities, 1);
    QCOMPARE(result.prefixes, 6); // QA QB QC ZD QA5, and the key QA-R
    // QA1XX, QA1WA, QA9ZZ/P and QA2RR. QA1WA stands in two lists but counts once.
    QCOMPARE(result.exactCalls, 4);
    // One for each of the four entity names, plus Qaland {AS} from =QA1XX and the long one from
    // QC. The zone override of QB adds none.
    QCOMPARE(result.locations, 6);
    QVERIFY(result.numbersFile.isEmpty());
    // Without entity numbers the importer places *QA5 by the prefix it begins with, here QA, and
    // says so in a note for the operator to check.
    QVERIFY2(result.notes.join(QLatin1Char('\n'))
                 .contains(QLatin1String("Western Qaland (*QA5) counted under QA Qaland")),
             qPrintable(result.notes.join(QLatin1Char('\n'))));
}

void TestCountryFileImport::zoneOverridesAreKept()
{
    QVERIFY(importText(Snippet).ok);
    {
        // A named connection of its own leaves the default connection and those of the resolver
        // alone. The inner block ends the life of db and q before removeDatabase(), which Qt wants
        // called only when no query or database object still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(m_target);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The key is asked for in lower case on purpose: the column has to match without regard to
        // case, as the file wrote QB.
        QVERIFY(q.exec(QStringLiteral("SELECT CQZone, ITUZone FROM Prefix WHERE Prefix = 'qb'")) && q.next());
        QCOMPARE(q.value(0).toInt(), 15);
        QCOMPARE(q.value(1).toInt(), 28);
        // QA carries no override, so it takes the zones 14 and 27 from the header line of Qaland.
        QVERIFY(q.exec(QStringLiteral("SELECT CQZone, ITUZone FROM Prefix WHERE Prefix = 'QA'")) && q.next());
        QCOMPARE(q.value(0).toInt(), 14);
        QCOMPARE(q.value(1).toInt(), 27);
        // The header says QA/r, but the table holds the key with a dash and in upper case.
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM DXCC WHERE DXCCPrefix = 'QA-R'")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

void TestCountryFileImport::entityNumbersPlaceWaeEntities()
{
    // By the numbers, Western Qaland belongs to Zedland, not to the entity its prefix begins with.
    const QByteArray csv = "QA,Qaland,501,EU,14,27,50.00,-10.00,-1.0,QA QB;\n"
                           "QA/r,Rockland,502,OC,30,56,-12.00,-177.00,-12.0,=QA2RR;\n"
                           "ZD,Zedland,503,AF,38,57,-26.00,-31.00,-2.0,ZD;\n"
                           "*QA5,Western Qaland,503,AF,14,27,35.00,-12.00,-1.0,QA5;\n";
    // Western Qaland and Zedland share the number 503, which outweighs the QA at the start of QA5.
    // The same call gives QA in resolvesWhatTheFileSays(), where there are no numbers.
    const CountryFileImportResult result = importText(Snippet, csv);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.numbersFile, m_source + QStringLiteral("/cty.csv"));
    DxccResolver resolver(m_folder->log, m_folder->siblings);
    QVERIFY(resolver.openDXCCDatabase(m_target));
    QCOMPARE(resolver.lookupSpotPrefix(QStringLiteral("QA5AB")), QStringLiteral("ZD"));
    // Only the entity changes with the numbers; the location remains that of the WAE entity.
    QCOMPARE(resolver.spotLocation(), QStringLiteral("Western Qaland"));

    // A broken cty.csv is set aside with a note; the import itself goes on.
    const CountryFileImportResult withBrokenCsv = importText(Snippet, "QA,Qaland,not a number\n");
    // The third field should be the entity number. Refusing the numbers leaves the import as if
    // there were no cty.csv, so numbersFile is empty although the file exists.
    QVERIFY(withBrokenCsv.ok);
    QVERIFY(withBrokenCsv.numbersFile.isEmpty());
    QVERIFY(withBrokenCsv.notes.join(QLatin1Char('\n')).contains(QLatin1String("line 1")));
}

void TestCountryFileImport::malformedFilesAreRefusedByLine_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");
    const QByteArray header = "Qaland:  14:  27:  EU:  50.00:  -10.00:  -1.0:  QA:\n";
    QTest::newRow("seven fields") << QByteArray("Qaland: 14: 27: EU: 50.0: -10.0: QA:\n    QA;\n")
                                  << QStringLiteral("line 1: an entity line needs eight fields");
    // CQ zones end at 40, so 41 is the first value over the limit.
    QTest::newRow("CQ zone") << QByteArray("Qaland: 41: 27: EU: 50.0: -10.0: -1.0: QA:\n    QA;\n")
                             << QStringLiteral("line 1: CQ zone \"41\"");
    QTest::newRow("continent") << QByteArray("Qaland: 14: 27: XX: 50.0: -10.0: -1.0: QA:\n    QA;\n")
                               << QStringLiteral("line 1: \"XX\" is not a continent");
    QTest::newRow("latitude") << QByteArray("Qaland: 14: 27: EU: north: -10.0: -1.0: QA:\n    QA;\n")
                              << QStringLiteral("line 1: latitude");
    QTest::newRow("entity prefix") << QByteArray("Qaland: 14: 27: EU: 50.0: -10.0: -1.0: Q A:\n    QA;\n")
                                   << QStringLiteral("line 1: \"Q A\" is not a usable entity prefix");
    QTest::newRow("list not ended")
        << header + "    QA,QB\nRockland: 30: 56: OC: -12.0: -177.0: -12.0: QR:\n    QR;\n"
        << QStringLiteral("line 3: the alias list of Qaland (line 1) is not ended");
    QTest::newRow("file ends in list") << header + "    QA,\n    QB,\n"
                                       << QStringLiteral("the file ends inside the alias list of Qaland");
    // Within the database a dash marks a sub-entity key such as QA-R, so an alias from the file
    // must not bring one.
    QTest::newRow("dash in alias") << header + "    QA,Q-B;\n"
                                   << QStringLiteral("line 2: \"Q-B\": unexpected \"-\"");
    QTest::newRow("unclosed override") << header + "    QA(14;\n"
                                       << QStringLiteral("line 2: \"QA(14\": override not closed");
    QTest::newRow("unknown mark") << header + "    QA#;\n"
                                  << QStringLiteral("line 2: \"QA#\": unexpected \"#\"");
    QTest::newRow("continent override") << header + "    QA{XY};\n"
                                        << QStringLiteral("line 2: \"QA{XY}\": \"XY\" is not a continent");
    // The number is that of the alias, not of its entity: header on 1, QA on 2, QB[0] on 3. It
    // also tests the lower end of the zone range.
    QTest::newRow("ITU zone override") << header + "    QA,\n    QB[0];\n"
                                       << QStringLiteral("line 3: ITU zone \"0\"");
    QTest::newRow("position") << header + "    QA<10.0>;\n"
                              << QStringLiteral("line 2: \"QA<10.0>\": a position is written");
    QTest::newRow("text after the list") << header + "    QA; QB\n"
                                         << QStringLiteral("line 2: text after the \";\"");
    QTest::newRow("slash in a prefix") << header + "    QA/B;\n"
                                       << QStringLiteral("line 2: \"QA/B\": a prefix cannot hold \"/\"");
    QTest::newRow("only a mark") << header + "    =;\n" << QStringLiteral("line 2: \"=\" is not a callsign");
    // Forty letters after the mark. Only the line number is compared, so the wording of this
    // message may change freely.
    QTest::newRow("too long") << header + "    =" + QByteArray(40, 'Q') + ";\n" << QStringLiteral("line 2:");
    // Prefixes are compared without regard to case: qa collides with QA, and the message repeats
    // it as the file wrote it.
    QTest::newRow("same prefix twice")
        << header + "    QA;\nOther: 14: 27: EU: 50.0: -10.0: -1.0: qa:\n    QX;\n"
        << QStringLiteral("line 3: the entity prefix qa was already given on line 1");
    QTest::newRow("same name twice") << header
                                            + "    QA;\nQaland: 14: 27: EU: 50.0: -10.0: -1.0: QX:\n    QX;\n"
                                     << QStringLiteral(
                                            "line 3: the entity name \"Qaland\" was already given on line 1");
    QTest::newRow("empty") << QByteArray("\n\n") << QStringLiteral("no entity in the file");
    QTest::newRow("binary") << header + QByteArray("    QA;\n\0\1\2", 10)
                            << QStringLiteral("line 3: binary data");
    // The likely mix-up of the two files: commas instead of colons, so the line does not split
    // into eight fields.
    QTest::newRow("cty.csv given as cty.dat") << QByteArray("QA,Qaland,501,EU,14,27,50.00,-10.00,-1.0,QA;\n")
                                              << QStringLiteral("line 1: an entity line needs eight fields");
}

void TestCountryFileImport::malformedFilesAreRefusedByLine()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    const CountryFileImportResult result = importText(text);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(expected), qPrintable(result.error));
    QVERIFY2(result.error.contains(QLatin1String("cty.dat")), qPrintable(result.error)); // names the file
    // Holds because init() gave this row a folder of its own, in which nothing has been imported
    // yet.
    QVERIFY(!QFileInfo::exists(m_target));
}

void TestCountryFileImport::aRefusedImportLeavesTheOldDatabase()
{
    QVERIFY(importText(Snippet).ok);
    // The raw bytes are kept, so that even a change which leaves every answer the same would be
    // noticed.
    const QByteArray before = readFile(m_target);
    // The first four entities are good and only the fifth breaks off inside its list. An importer
    // that wrote entities as it read them would already have altered the database by then.
    const CountryFileImportResult refused =
        importText(Snippet + "Broken: 14: 27: EU: 50.0: -10.0: -1.0: QZ:\n    QZ,");
    QVERIFY(!refused.ok);
    QCOMPARE(readFile(m_target), before);
    // Neither a half-written new database nor a journal may stay behind after the refusal.
    QCOMPARE(filesIn(QFileInfo(m_target).absolutePath()), QStringList{QStringLiteral("DXCC.db")});
    DxccResolver resolver(m_folder->log, m_folder->siblings);
    QVERIFY(resolver.openDXCCDatabase(m_target));
    QCOMPARE(resolver.lookupSpotPrefix(QStringLiteral("QA2RR")), QStringLiteral("QA-R"));
}

void TestCountryFileImport::aGoodImportReplacesTheOldDatabase()
{
    QVERIFY(importText(Snippet).ok);
    // A resolver that has the old file open keeps reading it until it opens again.
    DxccResolver running(m_folder->log, m_folder->siblings);
    QVERIFY(running.openDXCCDatabase(m_target));
    const CountryFileImportResult result =
        importText("Newland: 14: 27: EU: 50.0: -10.0: -1.0: QN:\n    QN,QA;\n");
    // A single entity afterwards shows that the import replaces the tables and does not add to the
    // three already there.
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.entities, 1);
    QCOMPARE(filesIn(QFileInfo(m_target).absolutePath()), QStringList{QStringLiteral("DXCC.db")});
    QCOMPARE(running.lookupSpotPrefix(QStringLiteral("QA2RR")), QStringLiteral("QA-R"));
    DxccResolver fresh(m_folder->log, m_folder->siblings);
    QVERIFY(fresh.openDXCCDatabase(m_target));
    // The new file has no =QA2RR and lists QA under Newland, so the call now falls to the prefix
    // QA and answers QN.
    QCOMPARE(fresh.lookupSpotPrefix(QStringLiteral("QA2RR")), QStringLiteral("QN"));
    QVERIFY(!m_folder->log.hasLogged());
}

void TestCountryFileImport::aMissingFileIsRefused()
{
    const CountryFileImportResult result =
        CountryFileImport::importFile(m_source + QStringLiteral("/none.dat"), m_target);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(QLatin1String("none.dat")), qPrintable(result.error));
    QVERIFY(!QFileInfo::exists(m_target));
}

void TestCountryFileImport::damagedFilesNeverBreakTheParser()
{
    // Bytes changed, dropped or repeated at random, as a truncated download or a wrong file
    // would have them: every result is either entities or a refusal that names a line.
    QRandomGenerator random(20240301);
    // The characters with a meaning in the format, plus line ends, a NUL, a blank and a few
    // ordinary ones. The literal macro takes its length from the array, so the NUL does not cut
    // the list short.
    const QByteArray marks = QByteArrayLiteral(":;,=()[]<>{}~/*\n\r\0 9A-");
    for (int round = 0; round < 3000; ++round) {
        QByteArray text = Snippet;
        // One to six edits a round, each applied to the result of the one before, so damage can
        // overlap.
        const int edits = 1 + static_cast<int>(random.bounded(6));
        // An empty text has no position left to pick, so the round ends there and parses what it
        // has.
        for (int e = 0; e < edits && !text.isEmpty(); ++e) {
            const int at = static_cast<int>(random.bounded(text.size()));
            switch (random.bounded(3)) {
            case 0:
                text[at] = marks.at(static_cast<int>(random.bounded(marks.size())));
                break;
            case 1:
                // Takes out 1 to 19 bytes; near the end remove() takes only what is left.
                text.remove(at, static_cast<int>(random.bounded(1, 20)));
                break;
            default:
                // Repeats 1 to 39 bytes in place, which gives doubled headers, aliases and marks.
                text.insert(at, text.mid(at, static_cast<int>(random.bounded(1, 40))));
                break;
            }
        }
        QString error;
        // Success is accepted whatever the entities are, since random damage can leave a valid
        // file. A refusal has to begin with the line number.
        const auto entities = CountryFileParser::parse(text, &error);
        if (!entities)
            QVERIFY2(error.startsWith(QLatin1String("line ")), qPrintable(error));
    }
}

QTEST_GUILESS_MAIN(TestCountryFileImport)
#include "tst_countryfileimport.moc"
