// What a new program folder receives at the first start: the band plan, the DXCC database
// and a help page for every Help button, and nothing of the operator's is overwritten.
#include "common/ProgramFolders.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

using namespace tallyburn;

class TestShippedData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newProgramFolderGetsEveryShippedFile_data();
    void newProgramFolderGetsEveryShippedFile();
    void operatorsCopyIsKept();
    void firstStartCopiesOnlyTheShippedFiles();
};

void TestShippedData::newProgramFolderGetsEveryShippedFile_data()
{
    QTest::addColumn<QString>("file");
    for (const char* file :
         {"BandModes.txt", "Databases/DXCC.db", "Help/index.htm", "Help/DXClusterInteraction.htm",
          "Help/ConfigurationGeneral.htm", "Help/ConfigurationSources.htm", "Help/ConfigurationDisplay.htm",
          "Help/ConfigurationDatabase.htm"})
        QTest::newRow(file) << QString::fromLatin1(file);
}

void TestShippedData::newProgramFolderGetsEveryShippedFile()
{
    QFETCH(QString, file);
    test::TempFolders folders;
    qputenv("TALLYBURN_DATA_DIR", QByteArray(TALLYBURN_BUILD_DATA));
    const QStringList copied = ShippedData::copyMissingInto(folders.home());
    QVERIFY2(copied.contains(file), qPrintable(copied.join(QLatin1Char(' '))));
    QVERIFY(QFileInfo(folders.home() + QLatin1Char('/') + file).size() > 0);
}

void TestShippedData::operatorsCopyIsKept()
{
    test::TempFolders folders;
    qputenv("TALLYBURN_DATA_DIR", QByteArray(TALLYBURN_BUILD_DATA));
    test::writeFile(folders.home() + QStringLiteral("/BandModes.txt"), "1800,2000,CW,160M\n");
    const QStringList copied = ShippedData::copyMissingInto(folders.home());
    QVERIFY(!copied.contains(QStringLiteral("BandModes.txt")));
    QCOMPARE(test::readFile(folders.home() + QStringLiteral("/BandModes.txt")),
             QByteArray("1800,2000,CW,160M\n"));
}

void TestShippedData::firstStartCopiesOnlyTheShippedFiles()
{
    // The program runs from its build tree here, where the shipped data sits among the build's
    // own files: build rules, tools and their leftovers must not reach the program folder.
    test::TempFolders folders;
    qunsetenv("TALLYBURN_DATA_DIR");
    QCOMPARE(QFileInfo(ShippedData::folder()).canonicalFilePath(),
             QFileInfo(QStringLiteral(TALLYBURN_BUILD_DATA)).canonicalFilePath());
    QStringList failures;
    QStringList copied = ShippedData::copyMissingInto(folders.home(), &failures);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char(' '))));
    QStringList shipped = QStringLiteral(TALLYBURN_SHIPPED_FILES).split(QLatin1Char(','));
    copied.sort();
    shipped.sort();
    QCOMPARE(copied, shipped);
    QDirIterator everything(folders.home(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                            QDirIterator::Subdirectories);
    QStringList present;
    while (everything.hasNext()) {
        const QFileInfo entry(everything.next());
        if (entry.isFile())
            present << QDir(folders.home()).relativeFilePath(entry.filePath());
    }
    present.sort();
    QCOMPARE(present, shipped);
}

QTEST_GUILESS_MAIN(TestShippedData)
#include "tst_shippeddata.moc"
