// The resolver against a small hand-made DXCC database: longest-prefix matching, every
// portable-designator rule, exact callsigns, the origin areas, and what happens when the
// database is missing or broken. Every case runs twice: over the tables read into memory, as
// a run resolves, and over the file, the reference they are checked against.
#include "DxccFixture.h"

#include "knowledge/dxcc/DxccResolver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace tallyburn;
using namespace tallyburn::test;

// Each slot starts from a folder, a database file and a resolver of its own. A slot that needs
// another database builds a second resolver beside the one from init() and hands it the same log
// and siblings, so whatever that one logs or marks down is seen through m_folder.
class TestDxccResolver : public QObject {
    Q_OBJECT
public:
    // Qt Test calls the private slots by itself, without arguments, so the storage kind can reach
    // them only through the object. A test that builds its own resolver has to pass m_storage on,
    // or one of the two passes would check the wrong storage.
    explicit TestDxccResolver(DxccResolver::Storage storage) : m_storage(storage) {}

private Q_SLOTS:
    void init();
    void cleanup();
    void resolveCallsign_data();
    void resolveCallsign();
    void getOrigin_data();
    void getOrigin();
    void callAreaDigit_data();
    void callAreaDigit();
    void originNames();
    void getPrefixKeepsResultsWhenNothingMatches();
    void lookupSpotPrefixReturnsThePrefix();
    void aFileWithoutExactCallsUsesPrefixesAlone();
    void missingFileIsLoggedAndNotCreated();
    void tablesAbsentAreLoggedAndMarkTheLinkDown_data();
    void tablesAbsentAreLoggedAndMarkTheLinkDown();
    void theDatabaseIsNeverWritten();
    void rememberedAnswersEqualFreshOnes();
    void aClosedDatabaseAnswersNothingFromMemory();

private:
    const DxccResolver::Storage m_storage;
    QString m_path;
    // The resolver is built from this object's log and siblings, so the folder is made first and
    // released last.
    std::unique_ptr<LoggedFolder> m_folder;
    std::unique_ptr<DxccResolver> m_resolver;
};

// Qt Test runs this before each test function, and for a data-driven one before each row, so no
// row sees results, marks or log lines of another. If a check in here fails, the test function
// itself is not run.
void TestDxccResolver::init()
{
    m_folder = std::make_unique<LoggedFolder>();
    m_path = m_folder->folders.home() + QStringLiteral("/DXCC.db");
    // The file has to be there before the open, since opening a missing one fails, as
    // missingFileIsLoggedAndNotCreated() checks.
    QVERIFY(writeSmallDxccDatabase(m_path));
    m_resolver = std::make_unique<DxccResolver>(m_folder->log, m_folder->siblings, m_storage);
    QVERIFY(m_resolver->openDXCCDatabase(m_path));
}

// The resolver goes first: it was given the log and siblings that live in the folder object, and
// its database file lies in that folder's home.
void TestDxccResolver::cleanup()
{
    m_resolver.reset();
    m_folder.reset();
}

// Empty prefix and location together mean that nothing may be found. The prefix column is the
// entity's prefix, which need not be the text that led to it: AM/QA1BC is expected to give EA.
void TestDxccResolver::resolveCallsign_data()
{
    QTest::addColumn<QString>("callsign");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("location");
    const auto row = [](const char* name, const char* call, const char* prefix, const char* location) {
        QTest::newRow(name) << QString::fromLatin1(call) << QString::fromLatin1(prefix)
                            << QString::fromLatin1(location);
    };
    // QA1BC fits only the shorter key QA, while QA4BC in the next row begins with both QA and QA4
    // and must take the longer one.
    row("longest key wins", "QA1BC", "QA", "Qaland");
    row("longest key, three letters", "QA4BC", "QA4", "Qaland Four");
    row("case of the callsign", "qa1bc", "QA", "Qaland");
    row("dash part ignored", "QA1BC-7", "QA", "Qaland");
    // KH6ABC also begins with K, which stands for the United States, so a search that stopped at
    // the shorter key would give the wrong entity.
    row("KH6 before K", "KH6ABC", "KH6", "Hawaii");
    row("portable", "QA1BC/P", "QA", "Qaland");
    row("portable lower case", "QA1BC/p", "QA", "Qaland");
    row("beacon", "QA1BC/b", "QA", "Qaland");
    row("mobile", "QA1BC/M", "QA", "Qaland");
    // QC has a sub-entity, reached by QC1AB/R further down, so a single letter after the slash
    // could be taken for one. M must not be.
    row("mobile is no sub-entity", "QC1AB/m", "QC", "Qcland");
    row("qrp", "QA1BC/QRP", "QA", "Qaland");
    row("qrp lower case", "QA1BC/qrp", "QA", "Qaland");
    row("maritime mobile", "QA1BC/mm", "QA", "Qaland");
    // The digit after the slash takes the place of the one in the call: QA1BC/4 is looked up as
    // QA4BC, which reaches QA4. In the next row QAB has no digit to replace, so it stays with QA.
    row("call area digit", "QA1BC/4", "QA4", "Qaland Four");
    row("digit, no digit in front", "QAB/4", "QA", "Qaland");
    row("digit after short front is a sub-entity", "Q1/4", "Q", "Qland");
    // The shorter side of the slash is the operating prefix: KH6 has three characters against five
    // in QA1BC, so both orders give Hawaii.
    row("operating prefix after", "QA1BC/KH6", "KH6", "Hawaii");
    row("operating prefix before", "KH6/QA1BC", "KH6", "Hawaii");
    // Both sides have two characters, so length cannot decide. The part after the slash counts,
    // and KH comes down to K, although QA is a key too.
    row("equal lengths: the part after the slash", "QA/KH", "K", "United States");
    row("back shorter", "QA1BC/QA4", "QA4", "Qaland Four");
    row("two slashes: prefix and designator", "F/QA1BC/P", "F", "France");
    // R is not dropped as P is in the row before: it joins the operating prefix QC, and together
    // they reach QC-R.
    row("two slashes reach a sub-entity key", "QC/QA1BC/R", "QC-R", "Qc Rock");
    row("sub-entity", "QC1AB/R", "QC-R", "Qc Rock");
    row("sub-entity lower case", "QC1AB/r", "QC-R", "Qc Rock");
    row("unknown sub-entity keeps the entity", "QC1AB/Z", "QC", "Qcland");
    row("sub-entity of a dashed prefix", "QE1AB/Y", "QE-Y", "Qe Yard");
    row("dash as last character", "QD1AB/R", "QD-", "Qd Reef");
    // A dash behind a slash finds nothing at all, unlike QA1BC-7, where the part from the dash on
    // is left out.
    row("slash and dash", "QA1BC/P-2", "", "");
    row("no beginning known", "ZZ9ZZ", "", "");
    row("empty", "", "", "");
    // With one slash and nothing after it the call is not resolved. An empty part among three is
    // skipped instead: QA1BC//P still gives QA.
    row("ending in a slash", "QA1BC/", "", "");
    // KH6K is listed as a whole callsign, which beats the prefix KH6 that would otherwise fit.
    // KH6KO, three rows on, only begins with it and so goes to Hawaii.
    row("exact callsign", "KH6K", "K", "United States");
    row("exact callsign, any case", "kh6k", "K", "United States");
    row("exact callsign with a suffix", "KH6K-2", "K", "United States");
    row("exact callsign does not claim longer ones", "KH6KO", "KH6", "Hawaii");
    // The whole text, slash included, is compared with the exact callsigns before /P is dropped.
    // QA7EX alone is not such an entry and falls back to QA.
    row("exact callsign with a slash wins over /P", "QA7EX/P", "F", "France");
    row("exact callsign's front alone is a prefix", "QA7EX", "QA", "Qaland");
    // Designators of how a station operates keep the home entity, even where they begin a
    // real prefix.
    row("aeronautical mobile", "QA1BC/AM", "QA", "Qaland");
    row("aeronautical mobile lower case", "QA1BC/am", "QA", "Qaland");
    row("lighthouse", "QA1BC/LH", "QA", "Qaland");
    row("lighthouse, three letters", "QA1BC/LGT", "QA", "Qaland");
    row("jamboree on the air", "QA1BC/JOTA", "QA", "Qaland");
    row("youngsters on the air", "QA1BC/YOTA", "QA", "Qaland");
    row("qrpp", "QA1BC/QRPP", "QA", "Qaland");
    row("beacon, three letters", "QA1BC/BCN", "QA", "Qaland");
    // The position decides: before the call AM is a prefix and leads to Spain, after it the same
    // letters only say how the station operates.
    row("a designator before the call is a prefix", "AM/QA1BC", "EA", "Spain");
    // Three parts: without the designators, the two-part rules.
    row("three parts: prefix after the call", "QA1BC/KH6/P", "KH6", "Hawaii");
    row("three parts: prefix before the call", "KH6/QA1BC/QRP", "KH6", "Hawaii");
    // P is dropped first, which leaves QA1BC/4, and the digit rule then gives QA4 as it does for
    // two parts.
    row("three parts: call area", "QA1BC/4/P", "QA4", "Qaland Four");
    row("three parts: sub-entity", "QC1AB/R/P", "QC-R", "Qc Rock");
    row("three parts: designators only", "QA1BC/P/QRP", "QA", "Qaland");
    row("three parts: empty part", "QA1BC//P", "QA", "Qaland");
    // Without the M both parts have three characters. QA4 is itself a key and W1A is not, so QA4
    // wins on either side of the slash, as the next row shows.
    row("three parts, equal lengths: the key before", "QA4/W1A/M", "QA4", "Qaland Four");
    row("three parts, equal lengths: the key after", "W1A/QA4/M", "QA4", "Qaland Four");
    // Neither QA1 nor W1A is a key, so the part after the slash counts and W1A leads to the United
    // States. With two keys, as in QA4/KH6, the part after wins as well.
    row("three parts, equal lengths: no key", "QA1/W1A/P", "K", "United States");
    row("three parts, equal lengths: both keys", "QA4/KH6/P", "KH6", "Hawaii");
    // A call area no prefix has leaves the call where it was issued.
    row("call area without a prefix", "JD1BNN/3", "JD-O", "Ogasawara");
}

// The answers are read from the resolver afterwards, because resolveCallsign() leaves prefix and
// location there.
void TestDxccResolver::resolveCallsign()
{
    QFETCH(QString, callsign);
    QFETCH(QString, prefix);
    QFETCH(QString, location);
    // Results of an earlier lookup must never leak into this one.
    m_resolver->resolveCallsign(QStringLiteral("KH6ABC"));
    // The resolver holds KH6 and Hawaii at this point, so a row that expects empty strings, such
    // as ZZ9ZZ, fails if the old results are not cleared first.
    m_resolver->resolveCallsign(callsign);
    QCOMPARE(m_resolver->spotPrefix(), prefix);
    QCOMPARE(m_resolver->spotLocation(), location);
    // Finding nothing is an answer and not a failure, so this holds for the rows with empty
    // results too.
    QVERIFY(!m_resolver->lastLookupFailed());
}

void TestDxccResolver::getOrigin_data()
{
    QTest::addColumn<QString>("callsign");
    QTest::addColumn<int>("area");
    const auto row = [](const char* call, OriginArea area) {
        // An int needs no meta-type registration to be a test column, and QCOMPARE can print it
        // when a row fails.
        QTest::newRow(call) << QString::fromLatin1(call) << static_cast<int>(area);
    };
    // Outside the United States and Canada the area comes from the location found, not from the
    // digit: Qaland is in Europe, and Qaland Four, one digit away, in Asia.
    row("QA1BC", OriginArea::Europe);
    row("QA4BC", OriginArea::Asia);
    row("Q1AB", OriginArea::Africa);
    row("QC1AB", OriginArea::Oceania);
    row("QD1AB", OriginArea::SouthAmerica);
    row("KH6ABC", OriginArea::Oceania);
    row("QA1BC/KH6", OriginArea::Oceania);
    // In entity K the digit of the call decides: 1 to 4 are East, 0, 5, 8 and 9 Midwest, 6 and 7
    // West.
    row("W0AA", OriginArea::NorthAmericaMidwest);
    row("W1AW", OriginArea::NorthAmericaEast);
    row("AA2AA", OriginArea::NorthAmericaEast);
    row("K3ZZ", OriginArea::NorthAmericaEast);
    row("W4AA", OriginArea::NorthAmericaEast);
    row("W5AA", OriginArea::NorthAmericaMidwest);
    row("K6AA", OriginArea::NorthAmericaWest);
    row("W7AA", OriginArea::NorthAmericaWest);
    row("W8AA", OriginArea::NorthAmericaMidwest);
    row("W9AA", OriginArea::NorthAmericaMidwest);
    row("K without digit", OriginArea::Unknown); // "K without digit" has no digit, its last character is "t"
    // Written as /4, looked up as W4AW, but the station's area is its own digit 1.
    row("W1AW/4", OriginArea::NorthAmericaEast);
    row("K6AA/1", OriginArea::NorthAmericaWest);
    row("KH6K", OriginArea::NorthAmericaWest); // exact: entity K, call area 6
    // Canadian digits are read differently from those of K: 1 to 3 are East, 4, 5, 6 and 8 Midwest
    // and 7 West, while 0 and 9 have no area. So 4 is East in W4AA but Midwest in VE4AA.
    row("VE0AA", OriginArea::Unknown);
    row("VE1AA", OriginArea::NorthAmericaEast);
    row("VA2AA", OriginArea::NorthAmericaEast);
    row("VE3AA", OriginArea::NorthAmericaEast);
    row("VE4AA", OriginArea::NorthAmericaMidwest);
    row("VE5AA", OriginArea::NorthAmericaMidwest);
    row("VE6AA", OriginArea::NorthAmericaMidwest);
    row("VA7AA", OriginArea::NorthAmericaWest);
    row("VE8AA", OriginArea::NorthAmericaMidwest);
    row("VE9AA", OriginArea::Unknown);
    row("XE1AA", OriginArea::SouthAmerica); // North American, neither K nor VE
    row("QF1AB", OriginArea::Unknown);      // location not in table Location
    row("ZZ9ZZ", OriginArea::Unknown);
    row("QA1BC/P-2", OriginArea::Unknown);
}

// An optional without a value means that the lookup itself failed, whereas Unknown is a proper
// answer. That is why a value is demanded even for ZZ9ZZ.
void TestDxccResolver::getOrigin()
{
    QFETCH(QString, callsign);
    QFETCH(int, area);
    const std::optional<OriginArea> origin = m_resolver->getOrigin(callsign);
    QVERIFY(origin.has_value());
    QCOMPARE(static_cast<int>(*origin), area);
}

void TestDxccResolver::callAreaDigit_data()
{
    QTest::addColumn<QString>("callsign");
    QTest::addColumn<QString>("digit");
    QTest::newRow("first digit") << QStringLiteral("W1AW") << QStringLiteral("1");
    QTest::newRow("leading digit") << QStringLiteral("4X1AB") << QStringLiteral("4");
    // The text is searched from the left, slash and all, so the 6 of KH6 comes before the 1 of
    // W1AW.
    QTest::newRow("prefix digit first") << QStringLiteral("KH6/W1AW") << QStringLiteral("6");
    // A caller must be ready for a character that is no digit: without one the last character
    // comes back, and for an empty callsign a question mark.
    QTest::newRow("no digit: last character") << QStringLiteral("ABC") << QStringLiteral("C");
    QTest::newRow("empty") << QString() << QStringLiteral("?");
}

void TestDxccResolver::callAreaDigit()
{
    QFETCH(QString, callsign);
    QFETCH(QString, digit);
    QCOMPARE(DxccResolver::callAreaDigit(callsign), digit);
}

// A label's index in the list is its area number, so 1 is NA-E and 5 is EU. Numbers outside 0 to 8
// are tried on both sides and give the same question mark as 0.
void TestDxccResolver::originNames()
{
    const QStringList labels{QStringLiteral("?"),    QStringLiteral("NA-E"), QStringLiteral("NA-M"),
                             QStringLiteral("NA-W"), QStringLiteral("SA"),   QStringLiteral("EU"),
                             QStringLiteral("AF"),   QStringLiteral("AS"),   QStringLiteral("OC")};
    for (int area = 0; area < labels.size(); ++area)
        QCOMPARE(DxccResolver::originName(area), labels[area]);
    QCOMPARE(DxccResolver::originName(9), QStringLiteral("?"));
    QCOMPARE(DxccResolver::originName(-1), QStringLiteral("?"));
}

// Unlike resolveCallsign(), getPrefix() touches the stored results only when it finds something.
// QA has to survive both ZZ and an empty text, and KH6XYZ then replaces it.
void TestDxccResolver::getPrefixKeepsResultsWhenNothingMatches()
{
    m_resolver->resolveCallsign(QStringLiteral("QA1BC"));
    m_resolver->getPrefix(QStringLiteral("ZZ"));
    QCOMPARE(m_resolver->spotPrefix(), QStringLiteral("QA"));
    QCOMPARE(m_resolver->spotLocation(), QStringLiteral("Qaland"));
    m_resolver->getPrefix(QString());
    QCOMPARE(m_resolver->spotPrefix(), QStringLiteral("QA"));
    m_resolver->getPrefix(QStringLiteral("KH6XYZ"));
    QCOMPARE(m_resolver->spotPrefix(), QStringLiteral("KH6"));
}

void TestDxccResolver::lookupSpotPrefixReturnsThePrefix()
{
    QCOMPARE(m_resolver->lookupSpotPrefix(QStringLiteral("QC1AB/R")), QStringLiteral("QC-R"));
    QCOMPARE(m_resolver->lookupSpotPrefix(QStringLiteral("ZZ9ZZ")), QString());
    // An unknown callsign is an ordinary outcome: the link stays up and nothing is logged, in
    // contrast to a lookup without tables.
    QVERIFY(m_folder->siblings.markedDown.isEmpty());
    QVERIFY(!m_folder->log.hasLogged());
}

void TestDxccResolver::aFileWithoutExactCallsUsesPrefixesAlone()
{
    const QString path = m_folder->folders.home() + QStringLiteral("/Plain.db");
    QVERIFY(writeDxccDatabase(path, {QStringLiteral("KH6|KH6|Hawaii")}, {QStringLiteral("Hawaii|OC")}, {},
                              false));
    DxccResolver resolver(m_folder->log, m_folder->siblings, m_storage);
    QVERIFY(resolver.openDXCCDatabase(path));
    // With no exact callsigns in the file KH6K goes by its longest prefix, where the database from
    // init() gives K. Their absence is no error, so the open succeeds and nothing is logged.
    QCOMPARE(resolver.lookupSpotPrefix(QStringLiteral("KH6K")), QStringLiteral("KH6"));
    QVERIFY(!m_folder->log.hasLogged());
}

void TestDxccResolver::missingFileIsLoggedAndNotCreated()
{
    const QString path = m_folder->folders.home() + QStringLiteral("/Databases/Gone.db");
    DxccResolver resolver(m_folder->log, m_folder->siblings, m_storage);
    QVERIFY(!resolver.openDXCCDatabase(path));
    // SQLite by default creates a database that is not there when it is opened, so a mistyped
    // pathname could leave an empty file behind.
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(m_folder->logText().contains(QLatin1String("DXCCDatabaseModule.OpenDXCCDatabase")));
}

// failedTable is the first table found wanting, in the order DXCC, Prefix, Location; each SQL row
// supplies one table more than the row before.
void TestDxccResolver::tablesAbsentAreLoggedAndMarkTheLinkDown_data()
{
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<QString>("failedTable");
    // Empty bytes leave a file of zero length, which SQLite takes for a valid database that has no
    // tables.
    QTest::newRow("no tables") << QByteArray() << QStringLiteral("DXCC");
    QTest::newRow("DXCC only") << QByteArray("CREATE TABLE DXCC (DXCCPrefix TEXT)")
                               << QStringLiteral("Prefix");
    QTest::newRow("no Location") << QByteArray("CREATE TABLE DXCC (DXCCPrefix TEXT);CREATE TABLE Prefix "
                                               "(Prefix TEXT, DXCCPrefix TEXT, Location TEXT)")
                                 << QStringLiteral("Location");
    // SQLite notices that a file is no database only when it first reads from it, so this shows up
    // at the first table and not when the file is opened.
    QTest::newRow("not a database") << QByteArray("this is a text file, not a database")
                                    << QStringLiteral("DXCC");
}

void TestDxccResolver::tablesAbsentAreLoggedAndMarkTheLinkDown()
{
    QFETCH(QByteArray, sql);
    QFETCH(QString, failedTable);
    const QString path = m_folder->folders.home() + QStringLiteral("/Broken.db");
    if (sql.startsWith("CREATE")) {
        {
            // The inner block ends the handle and its queries before removeDatabase(), which
            // otherwise warns that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("broken"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            // Qt's SQLite driver runs one statement per exec(), hence the split. The SQL must not
            // end in a semicolon, because the empty piece after it would fail.
            for (const QByteArray& statement : sql.split(';'))
                QVERIFY(QSqlQuery(db).exec(QString::fromLatin1(statement)));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("broken"));
    } else {
        writeFile(path, sql);
    }
    DxccResolver resolver(m_folder->log, m_folder->siblings, m_storage);
    QVERIFY(!resolver.openDXCCDatabase(path));
    QVERIFY(!resolver.isOpen());
    QString text = m_folder->logText();
    QVERIFY2(text.contains(QLatin1String("DXCCDatabaseModule.OpenDXCCDatabase")), qPrintable(text));
    // The table's name is demanded for Prefix and Location only; for DXCC any logged failure of
    // the open will do, the text file's included.
    QVERIFY2(text.contains(QStringLiteral("table ") + failedTable) || failedTable == QLatin1String("DXCC"),
             qPrintable(text));

    // Empty in every row, also without Location: that file has a Prefix table, but no rows in it.
    QCOMPARE(resolver.lookupSpotPrefix(QStringLiteral("QA1BC")), QString());
    // Without a Location table prefixes still resolve; only the origin areas fail.
    if (failedTable == QLatin1String("Location"))
        QVERIFY(m_folder->siblings.markedDown.isEmpty());
    else
        QCOMPARE(m_folder->siblings.markedDown,
                 QList<SiblingLinks::Sibling>{SiblingLinks::Sibling::PrefixDisplay});
    // Asked after the check of markedDown, so the list compared above shows the open and the
    // prefix lookup alone.
    const std::optional<OriginArea> origin = resolver.getOrigin(QStringLiteral("QA1BC"));
    QVERIFY(!origin.has_value());
    QVERIFY(!resolver.lastError().isEmpty());
    if (failedTable != QLatin1String("Location"))
        QVERIFY(m_folder->logText().contains(QLatin1String("DXCCDatabaseModule.GetPrefix")));
}

void TestDxccResolver::theDatabaseIsNeverWritten()
{
    // Reads the file anew at each call, so the two hashes compare what is on disk.
    const auto digest = [this] {
        return QCryptographicHash::hash(readFile(m_path), QCryptographicHash::Sha256);
    };
    const QByteArray before = digest();
    // One callsign for each way through the lookup: a prefix, an exact callsign, a sub-entity, a
    // call area and one that finds nothing.
    for (const char* call : {"QA1BC", "KH6K", "QC1AB/R", "W1AW/4", "ZZ9ZZ"}) {
        m_resolver->lookupSpotPrefix(QString::fromLatin1(call));
        m_resolver->getOrigin(QString::fromLatin1(call));
    }
    QCOMPARE(digest(), before);
    // SQLite keeps its journal, WAL and shared-memory files beside the database under the same
    // name with a suffix, so this pattern would catch them.
    const QStringList beside =
        QDir(m_folder->folders.home()).entryList({QStringLiteral("DXCC.db*")}, QDir::Files);
    QCOMPARE(beside, QStringList{QStringLiteral("DXCC.db")});
}

// The fresh resolver has seen only the one callsign, while m_resolver has answered others in
// between. A difference means that a remembered answer is incomplete or mixed up with another.
void TestDxccResolver::rememberedAnswersEqualFreshOnes()
{
    const QStringList calls{QStringLiteral("QC1AB/R"), QStringLiteral("W1AW/4"), QStringLiteral("QF1AB"),
                            QStringLiteral("KH6K"),    QStringLiteral("ZZ9ZZ"),  QStringLiteral("XE1AA")};
    for (const QString& call : calls) {
        DxccResolver fresh(m_folder->log, m_folder->siblings, m_storage);
        QVERIFY(fresh.openDXCCDatabase(m_path));
        const std::optional<OriginArea> expected = fresh.getOrigin(call);
        // Asked first for the prefix only, then twice for the origin, in between other calls.
        m_resolver->lookupSpotPrefix(call);
        // Makes QA the current result, so the getOrigin() below has to bring back the prefix and
        // location of its own callsign as well as the area.
        m_resolver->lookupSpotPrefix(QStringLiteral("QA1BC"));
        // The first round asks for the origin when only the prefix was looked up before, the
        // second when the origin was asked too. KH6ABC at the end of each round overwrites the
        // current results again.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(m_resolver->getOrigin(call), expected);
            QCOMPARE(m_resolver->spotPrefix(), fresh.spotPrefix());
            QCOMPARE(m_resolver->spotLocation(), fresh.spotLocation());
            m_resolver->getOrigin(QStringLiteral("KH6ABC"));
        }
    }
}

// The same callsign is asked before and after the close. A remembered answer would still give QA,
// although there is no database left to back it.
void TestDxccResolver::aClosedDatabaseAnswersNothingFromMemory()
{
    QCOMPARE(m_resolver->lookupSpotPrefix(QStringLiteral("QA1BC")), QStringLiteral("QA"));
    m_resolver->closeDXCCDatabase();
    QCOMPARE(m_resolver->lookupSpotPrefix(QStringLiteral("QA1BC")), QString());
    // Tells this empty answer from that for an unknown callsign, where the flag stays false.
    QVERIFY(m_resolver->lastLookupFailed());
    QCOMPARE(m_folder->siblings.markedDown,
             QList<SiblingLinks::Sibling>{SiblingLinks::Sibling::PrefixDisplay});
    QVERIFY(!m_resolver->getOrigin(QStringLiteral("QA1BC")).has_value());
}

// Written out instead of using Qt Test's macro, which runs one object built without arguments.
// qExec() returns the number of failed tests, so the sum makes the program fail if either pass
// did.
int main(int argc, char** argv)
{
    // Qt needs an application object before it can load its SQL driver plugins.
    QCoreApplication app(argc, argv);
    int failures = 0;
    for (const DxccResolver::Storage storage : {DxccResolver::Storage::Memory, DxccResolver::Storage::File}) {
        TestDxccResolver test(storage);
        failures += QTest::qExec(&test, argc, argv);
    }
    return failures;
}
#include "tst_dxccresolver.moc"
