// Real callsigns against the real country file of the hamradio-files package, imported the
// way the build and --import-cty do it. The expected entities are those of the DXCC list.
#include "DxccFixture.h"

#include "knowledge/dxcc/CountryFileImport.h"
#include "knowledge/dxcc/DxccResolver.h"

#include <QTest>

using namespace tallyburn;
using namespace tallyburn::test;

namespace {

const QString CountryFile = QStringLiteral("/usr/share/hamradio-files/cty.dat");

} // namespace

class TestRealCountryFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void resolves_data();
    void resolves();
    void importCounts();

private:
    std::unique_ptr<LoggedFolder> m_folder;
    std::unique_ptr<DxccResolver> m_resolver;
    CountryFileImportResult m_result;
};

void TestRealCountryFile::initTestCase()
{
    QVERIFY2(QFileInfo::exists(CountryFile),
             "the package hamradio-files is not installed (scripts/install-deps.sh)");
    m_folder = std::make_unique<LoggedFolder>();
    const QString target = m_folder->folders.home() + QStringLiteral("/Databases/DXCC.db");
    m_result = CountryFileImport::importFile(CountryFile, target);
    QVERIFY2(m_result.ok, qPrintable(m_result.error));
    m_resolver = std::make_unique<DxccResolver>(m_folder->log, m_folder->siblings);
    QVERIFY(m_resolver->openDXCCDatabase(target));
}

void TestRealCountryFile::cleanupTestCase()
{
    m_resolver.reset();
    m_folder.reset();
}

void TestRealCountryFile::importCounts()
{
    // About 340 DXCC entities and the six WAE-only ones; a file of another year differs a
    // little, a parser that loses entities differs a lot.
    QVERIFY2(m_result.entities >= 330 && m_result.entities <= 350, qPrintable(m_result.counts()));
    QCOMPARE(m_result.waeOnlyEntities, 6);
    QVERIFY2(m_result.prefixes > 5000, qPrintable(m_result.counts()));
    QVERIFY2(m_result.exactCalls > 10000, qPrintable(m_result.counts()));
    QVERIFY(!m_result.numbersFile.isEmpty()); // cty.csv lies beside cty.dat
}

void TestRealCountryFile::resolves_data()
{
    QTest::addColumn<QString>("callsign");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("area");
    const auto row = [](const char* call, const char* prefix, OriginArea area) {
        QTest::newRow(call) << QString::fromLatin1(call) << QString::fromLatin1(prefix)
                            << static_cast<int>(area);
    };
    using A = OriginArea;
    // United States: the call area digit gives the region.
    row("W1AW", "K", A::NorthAmericaEast);
    row("K2ABC", "K", A::NorthAmericaEast);
    row("W3LPL", "K", A::NorthAmericaEast);
    row("N4ZZ", "K", A::NorthAmericaEast);
    row("K5ZD", "K", A::NorthAmericaMidwest);
    row("W6ABC", "K", A::NorthAmericaWest);
    row("N7XYZ", "K", A::NorthAmericaWest);
    row("W8ABC", "K", A::NorthAmericaMidwest);
    row("K9CT", "K", A::NorthAmericaMidwest);
    row("N0AX", "K", A::NorthAmericaMidwest);
    row("AA4NC", "K", A::NorthAmericaEast);
    row("W3LPL-2", "K", A::NorthAmericaEast); // a node's suffix
    row("K1TTT-#", "K", A::NorthAmericaEast); // a skimmer
    row("W1AW/4", "K", A::NorthAmericaEast);  // looked up as W4AW, located by its own 1
    row("K6XX/7", "K", A::NorthAmericaWest);
    // Canada: its own table of call areas.
    row("VE1ABC", "VE", A::NorthAmericaEast);
    row("VA2ABC", "VE", A::NorthAmericaEast);
    row("VE3NE", "VE", A::NorthAmericaEast);
    row("VE4ABC", "VE", A::NorthAmericaMidwest);
    row("VE5ABC", "VE", A::NorthAmericaMidwest);
    row("VE6ABC", "VE", A::NorthAmericaMidwest);
    row("VA7ABC", "VE", A::NorthAmericaWest);
    row("VE8ABC", "VE", A::NorthAmericaMidwest);
    row("VO1ABC", "VE", A::NorthAmericaEast);
    row("VY2ABC", "VE", A::NorthAmericaEast);
    row("VE9ABC", "VE", A::Unknown);
    row("VY0ABC", "VE", A::Unknown);
    row("K1ABC/VE3", "VE", A::NorthAmericaEast);
    // Other North American entities count as SA.
    row("XE1ABC", "XE", A::SouthAmerica);
    row("KL7ABC", "KL", A::SouthAmerica);
    row("KP4ABC", "KP4", A::SouthAmerica);
    row("TI2ABC", "TI", A::SouthAmerica);
    row("KH6/W1AW", "KH6", A::Oceania);
    row("W1AW/KH6", "KH6", A::Oceania);
    row("KH6ABC", "KH6", A::Oceania);
    row("AH6KO", "KH6", A::Oceania);
    row("KH0/JA1ABC", "KH0", A::Oceania);
    row("KH2ABC", "KH2", A::Oceania);
    // Europe and the rest of the world.
    row("DL1ABC", "DL", A::Europe);
    row("DL1ABC/P", "DL", A::Europe);
    row("dl1abc/p", "DL", A::Europe);
    row("DL1ABC/M", "DL", A::Europe);
    row("FO5ABC/M", "FO", A::Oceania); // mobile in French Polynesia, not the Marquesas (FO/m)
    row("OK1ABC/QRP", "OK", A::Europe);
    row("G4ABC/MM", "G", A::Europe);
    row("M0ABC", "G", A::Europe);
    row("MM0ABC", "GM", A::Europe);
    row("GM4ABC", "GM", A::Europe);
    row("2E0ABC", "G", A::Europe);
    row("F5ABC", "F", A::Europe);
    row("F/DL1ABC/P", "F", A::Europe);
    row("EA8ABC", "EA8", A::Africa);
    row("EA8/DL1ABC", "EA8", A::Africa);
    row("DL1ABC/EA8", "EA8", A::Africa);
    row("CT3ABC", "CT3", A::Africa);
    row("OH0ABC", "OH0", A::Europe);
    row("OJ0ABC", "OJ0", A::Europe);
    row("SV9ABC", "SV9", A::Europe);
    row("UA3ABC", "UA", A::Europe);
    row("UA9ABC", "UA9", A::Asia);
    row("RA0ABC", "UA9", A::Asia);
    row("UA2FAA", "UA2", A::Europe);
    row("4X6TU/B", "4X", A::Asia);
    row("JA1ABC", "JA", A::Asia);
    row("JA1ABC/P", "JA", A::Asia);
    row("BY1AA", "BY", A::Asia);
    row("VU2ABC", "VU", A::Asia);
    row("VK2ABC", "VK", A::Oceania);
    row("ZL1ABC", "ZL", A::Oceania);
    row("ZS6ABC", "ZS", A::Africa);
    row("5Z4ABC", "5Z", A::Africa);
    row("PY2ABC", "PY", A::SouthAmerica);
    row("LU1ABC", "LU", A::SouthAmerica);
    row("CE0Y/DL1ABC", "CE0Y", A::SouthAmerica);
    // WAE-only entities: counted under their DXCC entity, located on their own continent.
    row("IG9ABC", "I", A::Africa);
    row("IT9ABC", "I", A::Europe);
    row("I2ABC", "I", A::Europe);
    row("TA1ABC", "TA", A::Europe);
    row("TA2ABC", "TA", A::Asia);
    // Exact callsigns and sub-entities.
    row("AH6K", "K", A::NorthAmericaWest); // an exact call of the mainland, call area 6
    row("4U1ITU", "4U1I", A::Europe);
    row("4U1UN", "4U1U", A::SouthAmerica); // United Nations HQ, North America outside K
    row("3D2AG/P", "3D2-R", A::Oceania);
    row("3D2ABC", "3D2", A::Oceania);
    row("3D2ABC/R", "3D2-R", A::Oceania);
    row("3D2ABC/C", "3D2-C", A::Oceania);
    // Designators of how a station operates, some of them beginnings of real prefixes.
    row("G3XYZ/AM", "G", A::Europe);
    row("G3XYZ/LH", "G", A::Europe);
    row("G3XYZ/LGT", "G", A::Europe);
    row("G3XYZ/QRPP", "G", A::Europe);
    row("G3XYZ/BCN", "G", A::Europe);
    row("PA3ABC/JOTA", "PA", A::Europe);
    row("PA3ABC/YOTA", "PA", A::Europe);
    row("N3XQX/AM", "K", A::NorthAmericaEast);
    // No designator: the shorter part is the operating prefix, as for any other suffix.
    row("N3HBX/UAL", "UA", A::Europe);
    // Three parts.
    row("W1AW/KH6/P", "KH6", A::Oceania);
    row("KH6/W1AW/P", "KH6", A::Oceania);
    row("VP2E/W1AW/M", "VP2E", A::SouthAmerica);
    row("DL1ABC/EA8/QRP", "EA8", A::Africa);
    // A call area that is no prefix.
    row("JD1BNN/3", "JD-O", A::Asia);
    // Nothing known.
    row("Q1ABC", "", A::Unknown);
    row("DL1ABC/P-2", "", A::Unknown);
}

void TestRealCountryFile::resolves()
{
    QFETCH(QString, callsign);
    QFETCH(QString, prefix);
    QFETCH(int, area);
    const std::optional<OriginArea> origin = m_resolver->getOrigin(callsign);
    QVERIFY(origin.has_value());
    QCOMPARE(m_resolver->spotPrefix(), prefix);
    QCOMPARE(static_cast<int>(*origin), area);
}

QTEST_GUILESS_MAIN(TestRealCountryFile)
#include "tst_realcountryfile.moc"
