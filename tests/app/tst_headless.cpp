// Runs the real executable the way an operator's service manager would: headless, with its
// own program folder and settings root, stopped by SIGTERM.
#include "cluster/ScriptedNode.h"
#include "support/NgircdServer.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <csignal>

using namespace tallyburn;

// Most tests here start the program as a child process on temporary folders, wait for something
// that shows from outside, such as a file, a connection or a line of output, and then check how
// the process ended. Waits have a limit, so a program that hangs fails the test instead of
// blocking it.
class TestHeadless : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versionAndHelp_data();
    void versionAndHelp();
    void startsCreatesDatabaseAndSavesOnSigterm();
    void sigtermDuringStartUpStillSaves();
    void plainPasswordsAreProtectedBeforeAnyExit();
    void missingCallsignEndsWithClearMessage();
    void missingDxccDatabaseEndsTheRun();
    void nodeThatClosesIsReportedOnStandardError();
    void untrustedTlsIrcServerIsRefusedOnStandardError();
    void firedAlertsArePrintedOnStandardOutput();
};

namespace {

QString executable()
{
    return QStringLiteral(TALLYBURN_EXECUTABLE);
}

// The place of the settings file beneath the folder passed as --config-dir. Tests write it before
// the start and read it back to see what the program saved.
QString iniPath(const test::TempFolders& folders)
{
    return folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.ini");
}

// Only asks for the start; callers wait for the process themselves. The channel mode and the
// environment have to be set on the process before this call, because start() uses what is set at
// that moment.
void startHeadless(QProcess& process, const test::TempFolders& folders)
{
    process.start(executable(), {QStringLiteral("--headless"), QStringLiteral("--home"), folders.home(),
                                 QStringLiteral("--config-dir"), folders.configRoot()});
}

// The settings of an operator who has answered the first-run questions.
void writeOperatorIni(const test::TempFolders& folders)
{
    test::writeFile(iniPath(folders), QByteArray("[General]\nCallsign=QA1BC\nOperatorLocation=5\n")
                                          + test::kEphemeralWebPortIni);
}

} // namespace

void TestHeadless::versionAndHelp_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");
    // The expected text stops after the major number, so a change in the later parts of the
    // version does not break the row.
    QTest::newRow("version") << QStringLiteral("--version") << QStringLiteral("Tallyburn 0.");
    QTest::newRow("help") << QStringLiteral("--help") << QStringLiteral("--headless");
}

void TestHeadless::versionAndHelp()
{
    QFETCH(QString, option);
    QFETCH(QString, expected);
    QProcess process;
    // No folders are passed: each of these options has to print its text and end the program by
    // itself.
    process.start(executable(), {option});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(QString::fromUtf8(process.readAllStandardOutput()).contains(expected), qPrintable(expected));
}

void TestHeadless::startsCreatesDatabaseAndSavesOnSigterm()
{
    test::TempFolders folders;
    writeOperatorIni(folders);

    QProcess process;
    // Sends the program's error output on to that of the test, so the reason for a failed start
    // can be read in the test's own log. The tests that look into this output leave the channels
    // alone.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startHeadless(process, folders);
    QVERIFY(process.waitForStarted());
    const QString dbPath = folders.home() + QStringLiteral("/Databases/Spots.db");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dbPath), 20000);
    QTest::qWait(500); // let it reach its event loop
    // The wait above ran the event loop, which is how QProcess learns of a child's end. A program
    // that gave up after creating the file would be noticed here.
    QCOMPARE(process.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(20000));
    // QProcess reports CrashExit for a process that a signal killed, so NormalExit means that the
    // program handled SIGTERM and returned by itself.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);

    {
        // The inner block destroys the query and the database handle before removeDatabase below,
        // which Qt requires: a connection must not be removed while something still uses it.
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
    // The callsign came from the test's own file, so the save at shutdown has to carry over what
    // the operator had set.
    QVERIFY(ini.contains(QStringLiteral("QA1BC")));
}

// A service manager may stop the program while it is still starting (a DXCC import, a
// database that is locked for a while): the request waits for the event loop, and the
// shutdown saves run as after a SIGTERM later on.
void TestHeadless::sigtermDuringStartUpStillSaves()
{
    test::TempFolders folders;
    writeOperatorIni(folders);

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startHeadless(process, folders);
    QVERIFY(process.waitForStarted());
    // The spot database is made halfway through the start-up; no pause for the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folders.home() + QStringLiteral("/Databases/Spots.db")), 20000);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(20000));
    // The signal has to be handled even at this early point. With its default action the process
    // would die of it and show CrashExit here.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // This is one of the keys that the test above finds after its shutdown, so its presence tells
    // that the save ran.
    QVERIFY(QString::fromUtf8(test::readFile(iniPath(folders))).contains(QStringLiteral("bandfilter0")));
}

void TestHeadless::plainPasswordsAreProtectedBeforeAnyExit()
{
    test::TempFolders folders;
    // Two different texts, so that the search in the file can tell which of the passwords is still
    // in plain form.
    const QByteArray clusterPassword = "plain-cluster-pw-41";
    const QByteArray ircPassword = "plain-irc-pw-42";
    test::writeFile(iniPath(folders), "[General]\nCallsign=QA1BC\nOperatorLocation=5\n[Cluster]\n"
                                      "ClusterUsername0=QA1BC\nClusterPassword0="
                                          + clusterPassword + "\nIRCPassword=" + ircPassword + "\n"
                                          + test::kEphemeralWebPortIni);

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startHeadless(process, folders);
    QVERIFY(process.waitForStarted());
    // While the run goes on, never having reached a save of its own at exit.
    QTRY_VERIFY_WITH_TIMEOUT(!test::readFile(iniPath(folders)).contains(clusterPassword), 20000);
    // Each password has a wait of its own, so the test does not depend on both being replaced in
    // the same write.
    QTRY_VERIFY_WITH_TIMEOUT(!test::readFile(iniPath(folders)).contains(ircPassword), 20000);
    QCOMPARE(process.state(), QProcess::Running);
    const QByteArray running = test::readFile(iniPath(folders));

    // A killed run has no shutdown save to rely on.
    process.kill();
    QVERIFY(process.waitForFinished(20000));
    // Read again once the process is gone, to check what the next start would find.
    const QByteArray afterKill = test::readFile(iniPath(folders));

    for (const QByteArray& ini : {running, afterKill}) {
        QVERIFY2(!ini.contains(clusterPassword), ini.constData());
        QVERIFY2(!ini.contains(ircPassword), ini.constData());
        // A protected password is stored behind one of two prefixes, and either one will do. Two
        // passwords must give two prefixes in total, so a password that was simply dropped from
        // the file would fail here too.
        QCOMPARE(ini.count("secretbox:") + ini.count("secret-service:"), 2);
    }
}

void TestHeadless::missingCallsignEndsWithClearMessage()
{
    test::TempFolders folders;
    QProcess process;
    // No settings file was written, so the callsign is missing. No signal is sent either: the
    // program has to end by itself.
    startHeadless(process, folders);
    QVERIFY(process.waitForFinished(20000));
    QVERIFY(process.exitCode() != 0);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("callsign")));
}

void TestHeadless::missingDxccDatabaseEndsTheRun()
{
    test::TempFolders folders;
    // The callsign is present, so the run gets past the refusal tested above and ends because of
    // the database.
    test::writeFile(iniPath(folders), "[General]\nCallsign=QA1BC\nOperatorLocation=5\n");
    QProcess process;
    // A copy of the test's own environment in which one variable is set. Starting from an empty
    // one would take away everything else the program inherits, such as its search paths.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Nothing shipped: the first start has no DXCC database to copy in.
    environment.insert(QStringLiteral("TALLYBURN_DATA_DIR"),
                       folders.dir.path() + QStringLiteral("/nothing-shipped"));
    process.setProcessEnvironment(environment);
    startHeadless(process, folders);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // The program ends in an orderly way with a code of its own, not through a crash.
    QCOMPARE(process.exitCode(), 3);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // The message names the path in the program folder, where the copy was due, and not the folder
    // it would have been copied from.
    QVERIFY2(err.contains(QStringLiteral("Terminating: ") + folders.home()
                          + QStringLiteral("/Databases/DXCC.db is missing!")),
             qPrintable(err));
}

void TestHeadless::nodeThatClosesIsReportedOnStandardError()
{
    test::ScriptedNode node;
    node.setGreeting("Welcome to the test node\r\n");
    test::TempFolders folders;
    // The port is known only from the node, so the node has to exist before the settings are
    // written.
    test::writeFile(iniPath(folders), QStringLiteral("[General]\nCallsign=QA1BC\nOperatorLocation=5\n"
                                                     "[Cluster]\nClusterEnabled0=1\nClusterAutoConnect0=1\n"
                                                     "ClusterHost0=127.0.0.1\nClusterPort0=%1\n")
                                              .arg(node.port())
                                              .toUtf8()
                                          + test::kEphemeralWebPortIni);
    QProcess process;
    startHeadless(process, folders);
    QVERIFY(process.waitForStarted());
    // The program connects by itself because auto-connect is on. The wait has to come first, since
    // closeClient(0) needs a client to close.
    QTRY_COMPARE_WITH_TIMEOUT(node.connectionCount(), 1, 20000);

    node.closeClient(0);
    QString err;
    const QString expected = QStringLiteral("Tallyburn: cluster 0: Connection closed by 127.0.0.1 @ ");
    // Each read empties the buffer of QProcess, so every poll appends to err. Without that, a
    // message that arrives in two parts would never match.
    QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromUtf8(process.readAllStandardError())).contains(expected),
                             20000);
    // One closed connection gives one message, not one for each attempt or state change seen so
    // far.
    QCOMPARE(err.count(expected), 1);

    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
    // A node that closes is no error of the program's.
    QVERIFY(!QFile::exists(folders.home() + QStringLiteral("/ErrorLog.txt")));
}

void TestHeadless::untrustedTlsIrcServerIsRefusedOnStandardError()
{
    test::NgircdServer server(QByteArrayLiteral("lanmor"), test::NgircdServer::Tls::On);
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    test::TempFolders folders;
    test::writeFile(iniPath(folders),
                    QStringLiteral("[General]\nCallsign=QA1BC\nOperatorLocation=5\n"
                                   "[Cluster]\nIRCEnabled=1\nIRCAutoConnect=1\nIRCUseTLS=1\n"
                                   "IRCHost=127.0.0.1:%1\nIRCChannel=CQDX\nIRCUsername=QA1BC\n")
                            .arg(server.tlsPort())
                            .toUtf8()
                        + test::kEphemeralWebPortIni);
    QProcess process;
    startHeadless(process, folders);
    QVERIFY(process.waitForStarted());
    // The first supervision tick connects; the self-signed certificate is in no system store.
    QString err;
    // The text stops at the opening bracket, so the reason given after it may differ from system
    // to system.
    const QString expected = QStringLiteral("Tallyburn: IRC: Network Error - TLS refused: the certificate of "
                                            "127.0.0.1:%1 could not be verified (")
                                 .arg(server.tlsPort());
    // Twice the limit of the other waits, as the connection is not made before the first
    // supervision tick.
    QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromUtf8(process.readAllStandardError())).contains(expected),
                             40000);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(20000));
    // A refused server does not end the run: the program is still there to take SIGTERM and leaves
    // with 0.
    QCOMPARE(process.exitCode(), 0);
    // The text handed to the server at the top of this test must not turn up in what the program
    // prints.
    QVERIFY2(!err.contains(QLatin1String("lanmor")), qPrintable(err));
}

void TestHeadless::firedAlertsArePrintedOnStandardOutput()
{
    test::ScriptedNode node;
    test::TempFolders folders;
    // Rule 0 names no actions and is expected to print. Rule 1 is true for every spot but is
    // limited to marking. Of the two spots sent below, JA1XYZ on 14025.0 meets both rules and
    // VU2TMP only the second, which makes one printed line in all.
    test::writeFile(iniPath(folders), QStringLiteral("[General]\nCallsign=QA1BC\nOperatorLocation=5\n"
                                                     "[Cluster]\nClusterEnabled0=1\nClusterAutoConnect0=1\n"
                                                     "ClusterHost0=127.0.0.1\nClusterPort0=%1\n"
                                                     "[Alerts]\nRuleCount=2\nRule0Name=JA on 20M\n"
                                                     "Rule0Expression=Callsign = 'JA1XYZ' AND Band = '20M'\n"
                                                     "Rule1Name=marks only\nRule1Expression=TRUE\n"
                                                     "Rule1Actions=mark\n")
                                              .arg(node.port())
                                              .toUtf8()
                                          + test::kEphemeralWebPortIni);
    QProcess process;
    startHeadless(process, folders);
    QVERIFY(process.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(node.connectionCount(), 1, 20000);
    // The spots are of this very minute, so that the run's own clock keeps them.
    const QByteArray minute = QDateTime::currentDateTimeUtc().toString(QStringLiteral("HHmm")).toLatin1();
    // The greeting and both spots leave in one send, so the program has to find the lines by their
    // ends and not by how the data arrives.
    node.send(0, "\r\nHello QA1BC, this is TESTNODE\r\n"
                 "DX de DL1ABC:     14025.0  JA1XYZ       up 2                          "
                     + minute
                     + "Z\r\n"
                       "DX de DL1ABC:     14029.0  VU2TMP       cq                            "
                     + minute + "Z\r\n");
    QString out;
    // The newline is part of the expected text, so the wait ends only when the whole line has been
    // printed.
    const QString expected = QStringLiteral("Tallyburn: alert: JA on 20M: JA1XYZ on 14025.0 kHz, JA\n");
    QTRY_VERIFY_WITH_TIMEOUT((out += QString::fromUtf8(process.readAllStandardOutput())).contains(expected),
                             20000);

    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
    // Adds what was printed between the last poll and the exit, so that a late second alert is
    // counted too.
    out += QString::fromUtf8(process.readAllStandardOutput());
    // Once, and nothing for the rule that only marks.
    QCOMPARE(out.count(QStringLiteral("Tallyburn: alert: ")), 1);
}

// Runs on a QCoreApplication, which needs no display but still gives the waits above an event
// loop.
QTEST_GUILESS_MAIN(TestHeadless)
#include "tst_headless.moc"
