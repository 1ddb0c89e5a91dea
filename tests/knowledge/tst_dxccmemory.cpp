// The DXCC tables in memory against the file they were read from: over every callsign of
// MASTER.SCP (with portable forms of them) and a table of tricky calls, both ways must give
// the same answer; and a changed file is read again without losing what works.
#include "DxccFixture.h"

#include "knowledge/dxcc/CountryFileImport.h"
#include "knowledge/dxcc/DxccResolver.h"

#include <QFile>
#include <QTest>

#include <cstdio>

using namespace tallyburn;
using namespace tallyburn::test;

namespace {

// Real data from an installed package instead of a copy in the source tree; initTestCase() stops
// the run with a hint when either file is absent.
const QString CountryFile = QStringLiteral("/usr/share/hamradio-files/cty.dat");
const QString MasterScp = QStringLiteral("/usr/share/hamradio-files/MASTER.SCP");

// Everything a lookup answers, as one text to compare and print.
QString answerOf(DxccResolver& resolver, const QString& callsign)
{
    // Runs the lookup that all the other getters report on, so it has to stay ahead of the list
    // below.
    const std::optional<OriginArea> area = resolver.getOrigin(callsign);
    // A lookup without a zone gives "-", so it cannot be mistaken for a zone number.
    const auto zone = [](std::optional<int> z) { return z ? QString::number(*z) : QStringLiteral("-"); };
    return QStringList{resolver.spotPrefix(),
                       resolver.spotLocation(),
                       resolver.matchedKey(),
                       resolver.matchedExactCall() ? QStringLiteral("exact") : QStringLiteral("prefix"),
                       zone(resolver.matchedCqZone()),
                       zone(resolver.matchedItuZone()),
                       resolver.spotContinent(),
                       area ? QString::number(int(*area)) : QStringLiteral("failed"),
                       resolver.lastLookupFailed() ? QStringLiteral("failed") : QStringLiteral("ok")}
        .join(u'|');
}

// Calls that take every road of the rules: designators, call areas, sub-entities, three
// parts, exact calls, dashes, letter case and text no callsign has.
const QStringList TrickyCalls{
    "W1AW",
    "W3LPL-2",
    "K1TTT-#",
    "W1AW/4",
    "K6XX/7",
    "VE9ABC",
    "VY0ABC",
    "K1ABC/VE3",
    "KH6/W1AW",
    "W1AW/KH6",
    "AH6KO",
    "AH6K",
    "KH0/JA1ABC",
    "DL1ABC/P",
    "dl1abc/p",
    "FO5ABC/M",
    "OK1ABC/QRP",
    "G4ABC/MM",
    "F/DL1ABC/P",
    "EA8/DL1ABC",
    "DL1ABC/EA8",
    "UA2FAA",
    "4X6TU/B",
    "CE0Y/DL1ABC",
    "IG9ABC",
    "IT9ABC",
    "4U1ITU",
    "4U1UN",
    "3D2AG/P",
    "3D2ABC/R",
    "3D2ABC/C",
    "G3XYZ/AM",
    "G3XYZ/LH",
    "PA3ABC/JOTA",
    "N3HBX/UAL",
    "W1AW/KH6/P",
    "VP2E/W1AW/M",
    "DL1ABC/EA8/QRP",
    "JD1BNN/3",
    "Q1ABC",
    "DL1ABC/P-2",
    "",
    "/",
    "//",
    "W1AW/",
    "/W1AW",
    "-",
    "W1AW--",
    "QA1BC",
    "QA4BC",
    "qa1bc",
    "QA1BC-7",
    "KH6ABC",
    "QA1BC/b",
    "QC1AB/m",
    "QA1BC/qrp",
    "QA1BC/mm",
    "QAB/4",
    "Q1/4",
    "QA/KH",
    "QA1BC/QA4",
    "QC/QA1BC/R",
    "QC1AB/R",
    "QC1AB/Z",
    "QE1AB/Y",
    "QD1AB/R",
    "KH6K",
    "kh6k",
    "KH6K-2",
    "QA7EX/P",
    "QA7EX",
    "QA1BC/am",
    "QA1BC/LGT",
    "QA1BC/YOTA",
    "QA1BC/QRPP",
    "QA1BC/BCN",
    "AM/QA1BC",
    "KH6/QA1BC/QRP",
    "QA1BC/4/P",
    "QC1AB/R/P",
    "QA1BC/P/QRP",
    "QA1BC//P",
    "QA4/W1A/M",
    "W1A/QA4/M",
    "QA1/W1A/P",
    "QA4/KH6/P",
    "K without digit",
    "XE1AA",
    "QF1AB",
    "ZZ9ZZ",
    "W\u00e4AW",
    "\u00fc",
    "W1AW\u00df",
    "DL1ABC/p/m",
    "ve3/w1aw/mm",
    "3d2ag/p",
};

} // namespace

// Two resolvers read the same database, one with its tables in memory and one asking the file, and
// answerOf() turns all they report into one string to compare. The file-backed one serves as the
// reference. The last two tests use a single resolver and change the file beneath it, each with a
// database of its own, because the two made in initTestCase() are shared by the others.
class TestDxccMemory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyMasterScpCallAnswersAsTheFile();
    void trickyCallsAnswerAsTheFile_data();
    void trickyCallsAnswerAsTheFile();
    void aReplacedFileIsReadAgain();
    void aDamagedFileKeepsTheTablesReadBefore();

private:
    std::unique_ptr<LoggedFolder> m_folder;
    QString m_realDatabase;
    QString m_smallDatabase;
};

void TestDxccMemory::initTestCase()
{
    // A failure here makes QTest leave out the remaining tests, so a missing package shows as one
    // clear message and not as thousands of differences.
    QVERIFY2(QFileInfo::exists(CountryFile) && QFileInfo::exists(MasterScp),
             "the package hamradio-files is not installed (scripts/install-deps.sh)");
    m_folder = std::make_unique<LoggedFolder>();
    m_realDatabase = m_folder->folders.home() + QStringLiteral("/Real.db");
    // Importing once for the whole class is enough, as the comparing tests only read the result.
    const CountryFileImportResult imported = CountryFileImport::importFile(CountryFile, m_realDatabase);
    QVERIFY2(imported.ok, qPrintable(imported.error));
    m_smallDatabase = m_folder->folders.home() + QStringLiteral("/Small.db");
    // The small database adds invented entries such as the Q prefixes, so the tricky calls meet
    // rules that the real country file may not exercise.
    QVERIFY(writeSmallDxccDatabase(m_smallDatabase));
}

void TestDxccMemory::cleanupTestCase()
{
    m_folder.reset();
}

void TestDxccMemory::everyMasterScpCallAnswersAsTheFile()
{
    QFile in(MasterScp);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QStringList calls;
    while (!in.atEnd()) {
        // Trimming takes off the line end, CR included, which would otherwise become part of the
        // callsign.
        const QString call = QString::fromLatin1(in.readLine()).trimmed();
        if (!call.isEmpty() && !call.startsWith(u'#'))
            calls << call;
    }
    // A cut-off or nearly empty list would pass the comparison without proving much, so its size
    // is checked first.
    QVERIFY2(calls.size() > 40000, qPrintable(QString::number(calls.size())));

    DxccResolver memory(m_folder->log, m_folder->siblings, DxccResolver::Storage::Memory);
    DxccResolver file(m_folder->log, m_folder->siblings, DxccResolver::Storage::File);
    QVERIFY(memory.openDXCCDatabase(m_realDatabase));
    QVERIFY(file.openDXCCDatabase(m_realDatabase));
    // Until endLookupBatch() nothing may leave the function early. QVERIFY returns on failure, so
    // the loop collects differences and the check waits until the batch is closed.
    file.beginLookupBatch();
    int compared = 0;
    QStringList differences;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const QString& call = calls.at(i);
        // Two forms for every call and six more for each fifth one: 40000 calls would make 32000 x
        // 2 + 8000 x 8 = 128000 comparisons.
        QStringList forms{call, call.toLower()};
        // The portable forms go through every rule of the resolver; a sample of the calls is
        // enough for them.
        if (i % 5 == 0)
            forms << call + QStringLiteral("/P") << call + QStringLiteral("/7") << call + QStringLiteral("/R")
                  << QStringLiteral("KH6/") + call << call + QStringLiteral("/VP2E/M")
                  << call + QStringLiteral("-2");
        for (const QString& form : std::as_const(forms)) {
            // Both answers come from complete lookups of the same form; the file's is the expected
            // one, whatever it says, even if that is a failed lookup.
            const QString expected = answerOf(file, form);
            const QString actual = answerOf(memory, form);
            ++compared;
            // Twenty examples are enough to see a pattern; comparing goes on, so the printed count
            // remains the full one.
            if (actual != expected && differences.size() < 20)
                differences << form + QStringLiteral(": file ") + expected + QStringLiteral(", memory ")
                                   + actual;
        }
    }
    file.endLookupBatch();
    // Goes to the test output, where one can see how much was compared even when the test passes.
    std::printf("compared %d callsigns of %lld in MASTER.SCP\n", compared,
                static_cast<long long>(calls.size()));
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u'\n')));
    // A failed read could give the same wrong answer in both resolvers; an untouched log rules out
    // that they agreed on an error.
    QVERIFY(!m_folder->log.hasLogged());
}

void TestDxccMemory::trickyCallsAnswerAsTheFile_data()
{
    // The path is taken from members, which works because QTest runs initTestCase() before it asks
    // for the data.
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("callsign");
    for (const QString& call : TrickyCalls) {
        // The database goes into the row name, since each call appears twice and a failure must
        // tell which one it was.
        QTest::newRow(qPrintable(QStringLiteral("real ") + call)) << m_realDatabase << call;
        QTest::newRow(qPrintable(QStringLiteral("small ") + call)) << m_smallDatabase << call;
    }
}

void TestDxccMemory::trickyCallsAnswerAsTheFile()
{
    QFETCH(QString, database);
    QFETCH(QString, callsign);
    DxccResolver memory(m_folder->log, m_folder->siblings, DxccResolver::Storage::Memory);
    DxccResolver file(m_folder->log, m_folder->siblings, DxccResolver::Storage::File);
    QVERIFY(memory.openDXCCDatabase(database));
    QVERIFY(file.openDXCCDatabase(database));
    // Asked twice, so that an answer the file-backed one remembered is compared as well.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(answerOf(memory, callsign), answerOf(file, callsign));
        // lookupSpotPrefix() is a second way in beside getOrigin(), so it is compared separately.
        QCOMPARE(memory.lookupSpotPrefix(callsign), file.lookupSpotPrefix(callsign));
    }
}

void TestDxccMemory::aReplacedFileIsReadAgain()
{
    const QString path = m_folder->folders.home() + QStringLiteral("/Replaced.db");
    // Each row gives key, entity and location, and the second list a location with its continent.
    // At first only QA is known.
    QVERIFY(writeDxccDatabase(path, {QStringLiteral("QA|QA|Qaland")}, {QStringLiteral("Qaland|EU")}, {}));
    DxccResolver resolver(m_folder->log, m_folder->siblings);
    // A short interval between looks at the file, so that the waiting further down ends soon.
    resolver.setFileCheckInterval(50);
    QVERIFY(resolver.openDXCCDatabase(path));
    QCOMPARE(resolver.lookupSpotPrefix(QStringLiteral("QA1BC")), QStringLiteral("QA"));
    // No match gives an empty string. It also proves that QB is unknown before the exchange, which
    // the wait below relies on.
    QCOMPARE(resolver.lookupSpotPrefix(QStringLiteral("QB1BC")), QString());

    // As an import does: a new file renamed over the old one.
    const QString next = path + QStringLiteral(".new");
    // Now QA belongs to the entity QB, while the exact call QA1BC still answers QA. Old and new
    // tables thus differ for QA2BC but agree on QA1BC.
    QVERIFY(writeDxccDatabase(next, {QStringLiteral("QA|QB|Qbland"), QStringLiteral("QB|QB|Qbland")},
                              {QStringLiteral("Qbland|AF")}, {QStringLiteral("QA1BC|QA|Qaland")}));
    // std::rename puts the new file in place of the old in one step, while QFile::rename() refuses
    // a name that already exists. encodeName() gives the path in the bytes the file system uses.
    QVERIFY(std::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) == 0);
    // Keeps asking while the event loop runs, until the resolver has noticed the new file. Only
    // the new tables know QB, so the checks after this one need no waiting.
    QTRY_COMPARE(resolver.lookupSpotPrefix(QStringLiteral("QB1BC")), QStringLiteral("QB"));
    QCOMPARE(resolver.lookupSpotPrefix(QStringLiteral("QA2BC")), QStringLiteral("QB"));
    // The exact entry goes before the prefix QA, which would now answer QB.
    QCOMPARE(resolver.lookupSpotPrefix(QStringLiteral("QA1BC")), QStringLiteral("QA"));
    // The continent AF of Qbland has arrived too, so the locations were read again along with the
    // prefixes.
    QCOMPARE(resolver.getOrigin(QStringLiteral("QB1BC")), std::optional<OriginArea>(OriginArea::Africa));
    QVERIFY(resolver.isOpen());
    QVERIFY(m_folder->logText().contains(QLatin1String("DXCC database read again")));
}

void TestDxccMemory::aDamagedFileKeepsTheTablesReadBefore()
{
    const QString path = m_folder->folders.home() + QStringLiteral("/Damaged.db");
    QVERIFY(writeDxccDatabase(path, {QStringLiteral("QA|QA|Qaland")}, {QStringLiteral("Qaland|EU")}, {}));
    DxccResolver resolver(m_folder->log, m_folder->siblings);
    resolver.setFileCheckInterval(50);
    // The good file has to be opened first, as these are the tables that must survive.
    QVERIFY(resolver.openDXCCDatabase(path));
    // Written over in place: a lookup reads no file, so nothing of it reaches the answers,
    // and the tables of the good file stay.
    writeFile(path, QByteArray("no longer a database, and longer than before"));
    // The answers are meant to stay the same, so they cannot show when the damaged file was looked
    // at; the log line is the only sign to wait for.
    QTRY_VERIFY(m_folder->logText().contains(QLatin1String("the one read before stays")));
    QCOMPARE(resolver.lookupSpotPrefix(QStringLiteral("QA1BC")), QStringLiteral("QA"));
    QCOMPARE(resolver.getOrigin(QStringLiteral("QA1BC")), std::optional<OriginArea>(OriginArea::Europe));
    // Asked after getOrigin(), so it speaks of a lookup made once the reread had already failed.
    QVERIFY(!resolver.lastLookupFailed());
    // A failed reread is reported in the log but must not mark anything down, since lookups go on
    // working.
    QVERIFY(m_folder->siblings.markedDown.isEmpty());
}

QTEST_GUILESS_MAIN(TestDxccMemory)
#include "tst_dxccmemory.moc"
