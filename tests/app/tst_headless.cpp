// Runs the real executable the way an operator's service manager would: headless, with its
// own program folder and settings root, stopped by SIGTERM.
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <csignal>

using namespace tallyburn;

class TestHeadless : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versionAndHelp_data();
    void versionAndHelp();
    void startsCreatesDatabaseAndSavesOnSigterm();
    void plainPasswordsAreProtectedBeforeAnyExit();
    void missingCallsignEndsWithClearMessage();
    void missingDxccDatabaseEndsTheRun();
};

namespace {

QString executable()
{
    return QStringLiteral(TALLYBURN_EXECUTABLE);
}

QString iniPath(const test::TempFolders& folders)
{
    return folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.ini");
}

} // namespace

void TestHeadless::versionAndHelp_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");
    QTest::newRow("version") << QStringLiteral("--version") << QStringLiteral("Tallyburn 0.");
    QTest::newRow("help") << QStringLiteral("--help") << QStringLiteral("--headless");
}

void TestHeadless::versionAndHelp()
{
    QFETCH(QString, option);
    QFETCH(QString, expected);
    QProcess process;
    process.start(executable(), {option});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(QString::fromUtf8(process.readAllStandardOutput()).contains(expected), qPrintable(expected));
}

void TestHeadless::startsCreatesDatabaseAndSavesOnSigterm()
{
    test::TempFolders folders;
    test::writeFile(iniPath(folders), "[General]\nCallsign=QA1BC\nOperatorLocation=5\n");

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(executable(), {QStringLiteral("--headless"), QStringLiteral("--home"), folders.home(),
                                 QStringLiteral("--config-dir"), folders.configRoot()});
    QVERIFY(process.waitForStarted());
    const QString dbPath = folders.home() + QStringLiteral("/Databases/Spots.db");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dbPath), 20000);
    QTest::qWait(500); // let it reach its event loop
    QCOMPARE(process.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(dbPath);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM pragma_table_info('Spots')")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 30);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));

    // Settings the program owns are written at shutdown, lower-cased.
    const QString ini = QString::fromUtf8(test::readFile(iniPath(folders)));
    QVERIFY2(ini.contains(QStringLiteral("spotagecon")), qPrintable(ini));
    QVERIFY(ini.contains(QStringLiteral("bandfilter0")));
    QVERIFY(ini.contains(QStringLiteral("QA1BC")));
}

void TestHeadless::plainPasswordsAreProtectedBeforeAnyExit()
{
    test::TempFolders folders;
    const QByteArray clusterPassword = "plain-cluster-pw-41";
    const QByteArray ircPassword = "plain-irc-pw-42";
    test::writeFile(iniPath(folders), "[General]\nCallsign=QA1BC\nOperatorLocation=5\n[Cluster]\n"
                                      "ClusterUsername0=QA1BC\nClusterPassword0="
                                          + clusterPassword + "\nIRCPassword=" + ircPassword + "\n");

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(executable(), {QStringLiteral("--headless"), QStringLiteral("--home"), folders.home(),
                                 QStringLiteral("--config-dir"), folders.configRoot()});
    QVERIFY(process.waitForStarted());
    // While the run goes on, never having reached a save of its own at exit.
    QTRY_VERIFY_WITH_TIMEOUT(!test::readFile(iniPath(folders)).contains(clusterPassword), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!test::readFile(iniPath(folders)).contains(ircPassword), 20000);
    QCOMPARE(process.state(), QProcess::Running);
    const QByteArray running = test::readFile(iniPath(folders));

    // A killed run has no shutdown save to rely on.
    process.kill();
    QVERIFY(process.waitForFinished(20000));
    const QByteArray afterKill = test::readFile(iniPath(folders));

    for (const QByteArray& ini : {running, afterKill}) {
        QVERIFY2(!ini.contains(clusterPassword), ini.constData());
        QVERIFY2(!ini.contains(ircPassword), ini.constData());
        QCOMPARE(ini.count("secretbox:") + ini.count("secret-service:"), 2);
    }
}

void TestHeadless::missingCallsignEndsWithClearMessage()
{
    test::TempFolders folders;
    QProcess process;
    process.start(executable(), {QStringLiteral("--headless"), QStringLiteral("--home"), folders.home(),
                                 QStringLiteral("--config-dir"), folders.configRoot()});
    QVERIFY(process.waitForFinished(20000));
    QVERIFY(process.exitCode() != 0);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("callsign")));
}

void TestHeadless::missingDxccDatabaseEndsTheRun()
{
    test::TempFolders folders;
    test::writeFile(iniPath(folders), "[General]\nCallsign=QA1BC\nOperatorLocation=5\n");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Nothing shipped: the first start has no DXCC database to copy in.
    environment.insert(QStringLiteral("TALLYBURN_DATA_DIR"),
                       folders.dir.path() + QStringLiteral("/nothing-shipped"));
    process.setProcessEnvironment(environment);
    process.start(executable(), {QStringLiteral("--headless"), QStringLiteral("--home"), folders.home(),
                                 QStringLiteral("--config-dir"), folders.configRoot()});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 3);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("Terminating: ") + folders.home()
                          + QStringLiteral("/Databases/DXCC.db is missing!")),
             qPrintable(err));
}

QTEST_GUILESS_MAIN(TestHeadless)
#include "tst_headless.moc"
