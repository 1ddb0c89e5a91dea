// tallyburn --import-cty FILE, run as an operator would: counts on standard output, a clear
// message and a non-zero exit on failure, and the old database kept when the file is bad.
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace tallyburn;

class TestImportCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void importsTheRealCountryFile();
    void aBadFileFailsAndKeepsTheOldDatabase_data();
    void aBadFileFailsAndKeepsTheOldDatabase();
};

namespace {

using Run = test::ProgramRun;

// Home and configuration both point into the temporary folders, so the import cannot reach the
// operator's own database or settings. TALLYBURN_EXECUTABLE must be a string literal set by the
// build.
Run run(const test::TempFolders& folders, const QString& file)
{
    return test::runProgram(QStringLiteral(TALLYBURN_EXECUTABLE),
                            {QStringLiteral("--home"), folders.home(), QStringLiteral("--config-dir"),
                             folders.configRoot(), QStringLiteral("--import-cty"), file});
}

// Where the program keeps its database below --home. The good import has to name this path in its
// output, and the bad ones must leave the file there as it was.
QString database(const test::TempFolders& folders)
{
    return folders.home() + QStringLiteral("/Databases/DXCC.db");
}

} // namespace

void TestImportCommand::importsTheRealCountryFile()
{
    test::TempFolders folders;
    // The test needs this file installed on the system. The number of DXCC entities is left open
    // in the check below, only the 6 WAE ones are fixed.
    const Run result = run(folders, QStringLiteral("/usr/share/hamradio-files/cty.dat"));
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.contains(QLatin1String("DXCC entities, 6 WAE-only entities")),
             qPrintable(result.out));
    QVERIFY2(result.out.contains(database(folders)), qPrintable(result.out));
    // A size beyond bare tables shows that entries were really stored.
    QVERIFY(QFileInfo(database(folders)).size() > 100000);
}

void TestImportCommand::aBadFileFailsAndKeepsTheOldDatabase_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");
    // The first line is a sound entity header; the percent sign in Q%B spoils the second, which
    // the message has to name.
    QTest::newRow("malformed") << QByteArray("Qaland: 14: 27: EU: 50.0: -10.0: -1.0: QA:\n    QA,Q%B;\n")
                               << QStringLiteral("line 2");
    QTest::newRow("not a country file") << QByteArray("<html>not found</html>\n") << QStringLiteral("line 1");
    // No text means that the file is not written at all.
    QTest::newRow("missing") << QByteArray() << QStringLiteral("no such file");
}

void TestImportCommand::aBadFileFailsAndKeepsTheOldDatabase()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    test::TempFolders folders;
    // Not even a database, so an import that opened, emptied or replaced it would show in the
    // comparison of bytes at the end.
    const QByteArray old("an older database");
    test::writeFile(database(folders), old);
    const QString file = folders.dir.path() + QStringLiteral("/new-cty.dat");
    if (!text.isEmpty())
        test::writeFile(file, text);
    const Run result = run(folders, file);
    QVERIFY(result.exitCode > 0);
    QVERIFY2(result.err.contains(expected), qPrintable(result.err));
    QVERIFY2(result.err.contains(QLatin1String("the DXCC database is unchanged")), qPrintable(result.err));
    QCOMPARE(test::readFile(database(folders)), old);
}

QTEST_GUILESS_MAIN(TestImportCommand)
#include "tst_importcommand.moc"
