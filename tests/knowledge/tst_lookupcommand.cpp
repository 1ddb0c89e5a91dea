// tallyburn --lookup, run as an operator or a comparing script would: one tab-separated line
// per callsign from the shipped DXCC database, the calls given as arguments or on standard
// input, and the run's terminating message when there is no database.
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace tallyburn;

class TestLookupCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answersEachCallsign_data();
    void answersEachCallsign();
    void readsStandardInputWithoutArguments();
    void aDatabaseWithoutZonesGivesEmptyZones();
    void aMissingDatabaseEndsAsARunDoes();
};

namespace {

using Run = test::ProgramRun;

Run run(const test::TempFolders& folders, const QStringList& calls, const QByteArray& input = {},
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    return test::runProgram(QStringLiteral(TALLYBURN_EXECUTABLE),
                            QStringList{QStringLiteral("--home"), folders.home(),
                                        QStringLiteral("--config-dir"), folders.configRoot(),
                                        QStringLiteral("--lookup")}
                                + calls,
                            input, environment);
}

QString line(const QStringList& columns)
{
    return columns.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

} // namespace

void TestLookupCommand::answersEachCallsign_data()
{
    QTest::addColumn<QString>("callsign");
    QTest::addColumn<QString>("expected");
    // The entity's own zones where the matching row has none of its own.
    QTest::newRow("ordinary") << QStringLiteral("W1AW")
                              << line({"W1AW", "K", "United States of America", "NA", "NA-E", "5", "8"});
    // The longest matching prefix row, RA0F(19)[34], not RA0(19)[33] nor the entity.
    QTest::newRow("prefix with zones")
        << QStringLiteral("RA0FF") << line({"RA0FF", "UA9", "Asiatic Russia", "AS", "AS", "19", "34"});
    // =W1CAM(4)[7]: the exact callsign's zones, not those of the prefix W.
    QTest::newRow("exact callsign") << QStringLiteral(
        "W1CAM") << line({"W1CAM", "K", "United States of America", "NA", "NA-E", "4", "7"});
    QTest::newRow("unresolved") << QStringLiteral("QA1BC") << line({"QA1BC", "?", "", "", "?", "", ""});
}

void TestLookupCommand::answersEachCallsign()
{
    QFETCH(QString, callsign);
    QFETCH(QString, expected);
    test::TempFolders folders;
    const Run result = run(folders, {callsign});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, expected);
}

void TestLookupCommand::readsStandardInputWithoutArguments()
{
    test::TempFolders folders;
    // Comment lines and blank lines, as MASTER.SCP has them, are no callsigns.
    const Run result = run(folders, {}, "# a list of calls\nW1AW\r\n\n  RA0FF  \nQA1BC\n");
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, line({"W1AW", "K", "United States of America", "NA", "NA-E", "5", "8"})
                             + line({"RA0FF", "UA9", "Asiatic Russia", "AS", "AS", "19", "34"})
                             + line({"QA1BC", "?", "", "", "?", "", ""}));
    QCOMPARE(result.err, QString());
}

void TestLookupCommand::aDatabaseWithoutZonesGivesEmptyZones()
{
    test::TempFolders folders;
    QVERIFY(QDir().mkpath(folders.home() + QStringLiteral("/Databases")));
    const QString pathname = folders.home() + QStringLiteral("/Databases/DXCC.db");
    {
        // The tables as an older tool made them, with no zone columns anywhere.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(pathname);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const char* statement :
             {"CREATE TABLE DXCC (DXCCPrefix TEXT PRIMARY KEY, Entity TEXT, Continent TEXT)",
              "CREATE TABLE Prefix (Prefix TEXT COLLATE NOCASE PRIMARY KEY, DXCCPrefix TEXT, Location TEXT)",
              "CREATE TABLE Location (Location TEXT COLLATE NOCASE PRIMARY KEY, Continent TEXT)",
              "INSERT INTO DXCC VALUES ('QA', 'Qaland', 'EU')",
              "INSERT INTO Prefix VALUES ('QA', 'QA', 'Qaland')",
              "INSERT INTO Location VALUES ('Qaland', 'EU')"})
            QVERIFY2(q.exec(QString::fromLatin1(statement)), statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
    const Run result = run(folders, {QStringLiteral("QA1BC"), QStringLiteral("QB1BC")});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out,
             line({"QA1BC", "QA", "Qaland", "EU", "EU", "", ""}) + line({"QB1BC", "?", "", "", "?", "", ""}));
}

void TestLookupCommand::aMissingDatabaseEndsAsARunDoes()
{
    test::TempFolders folders;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Nothing shipped: the program folder gets no DXCC database to copy in.
    environment.insert(QStringLiteral("TALLYBURN_DATA_DIR"),
                       folders.dir.path() + QStringLiteral("/nothing-shipped"));
    const Run result = run(folders, {QStringLiteral("W1AW")}, {}, environment);
    QCOMPARE(result.exitCode, 3);
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.startsWith(
                 QStringLiteral("Tallyburn: Terminating: ") + folders.home()
                 + QStringLiteral("/Databases/DXCC.db is missing! (restore by downloading from ")),
             qPrintable(result.err));
}

QTEST_GUILESS_MAIN(TestLookupCommand)
#include "tst_lookupcommand.moc"
