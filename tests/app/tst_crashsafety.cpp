// Kills the real executable (SIGKILL, no shutdown of any kind) at random moments while a
// node streams spots into it, again and again on the same database, and checks after each
// kill what a power cut must leave: a sound file that holds every entry that was committed
// before the kill, recorded in the node's order without a gap.
#include "cluster/ScriptedNode.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace tallyburn;

namespace {

constexpr int kRounds = 4;
constexpr int kLinesPerBeat = 100; // every 5 ms: 20,000 spots a second, more than it can take
constexpr int kBeatMs = 5;

// "K<n>XY": a station of its own for every spot, so that each becomes an entry.
QByteArray callsignOf(int n)
{
    return "K" + QByteArray::number(n) + "XY";
}

int numberOf(const QString& callsign)
{
    return callsign.mid(1, callsign.size() - 3).toInt();
}

// Every callsign in the file, in the order the entries were created.
QList<int> recordedNumbers(const QString& connection)
{
    QList<int> numbers;
    QSqlQuery q(QSqlDatabase::database(connection));
    if (!q.exec(QStringLiteral("SELECT Callsign FROM Spots ORDER BY rowid")))
        return numbers;
    while (q.next())
        numbers << numberOf(q.value(0).toString());
    return numbers;
}

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedWhileRecordingKeepsEveryCommittedEntry();
};

void TestCrashSafety::killedWhileRecordingKeepsEveryCommittedEntry()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);

    test::ScriptedNode node;
    test::TempFolders folders;
    test::writeFile(folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.ini"),
                    QStringLiteral("[General]\nCallsign=QA1BC\nOperatorLocation=5\n"
                                   "[Cluster]\nClusterEnabled0=1\nClusterAutoConnect0=1\n"
                                   "ClusterHost0=127.0.0.1\nClusterPort0=%1\nClusterCaption0=TESTNODE\n"
                                   "[WebServer]\nWebServerPort=0\n")
                        .arg(node.port())
                        .toUtf8());
    const QString dbPath = folders.home() + QStringLiteral("/Databases/Spots.db");

    int sent = 0;
    int client = -1;
    QTimer stream;
    stream.setInterval(kBeatMs);
    connect(&stream, &QTimer::timeout, this, [&] {
        const QByteArray time = QDateTime::currentDateTimeUtc().toString(QStringLiteral("HHmm")).toLatin1();
        QByteArray lines;
        for (int i = 0; i < kLinesPerBeat; ++i)
            lines += "DX de DL1ABC:     14025.0  " + callsignOf(sent++) + "     up 2   " + time + "Z\r\n";
        node.send(client, lines);
    });

    const QString reader = QStringLiteral("reader");
    QList<int> firstOfRound;
    for (int round = 0; round < kRounds; ++round) {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(TALLYBURN_EXECUTABLE),
                      {QStringLiteral("--headless"), QStringLiteral("--home"), folders.home(),
                       QStringLiteral("--config-dir"), folders.configRoot()});
        QVERIFY(program.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(node.connectionCount(), round + 1, 20000);
        client = round;
        firstOfRound << sent;
        stream.start();

        // Some spots are committed, others are on their way, one pass may be open.
        QTest::qWait(100 + int(random.bounded(500u)));
        QVERIFY(QFile::exists(dbPath));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), reader);
            db.setDatabaseName(dbPath);
            QVERIFY(db.open());
        }
        const QList<int> committed = recordedNumbers(reader);
        ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        stream.stop();

        {
            QSqlQuery q(QSqlDatabase::database(reader));
            QVERIFY2(q.exec(QStringLiteral("PRAGMA integrity_check")), qPrintable(q.lastError().text()));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
        }
        const QList<int> after = recordedNumbers(reader);
        QSqlDatabase::removeDatabase(reader);

        // Nothing committed before the kill is missing.
        const QSet<int> kept(after.cbegin(), after.cend());
        for (int n : committed)
            QVERIFY2(kept.contains(n), qPrintable(QStringLiteral("round %1 lost K%2XY").arg(round).arg(n)));
        // The node's order, and no hole: each round kept a run of spots from its first on. The
        // last ones a round received may be missing, never one in the middle.
        int expected = -1;
        int roundOfEntry = -1;
        for (int n : after) {
            while (roundOfEntry + 1 < firstOfRound.size() && n >= firstOfRound[roundOfEntry + 1]) {
                ++roundOfEntry;
                expected = firstOfRound[roundOfEntry];
            }
            QVERIFY2(n == expected, qPrintable(QStringLiteral("round %1: K%2XY where K%3XY was due")
                                                   .arg(roundOfEntry)
                                                   .arg(n)
                                                   .arg(expected)));
            ++expected;
        }
        QVERIFY(after.size() >= committed.size());
        qInfo("round %d: %d sent, %lld entries committed before the kill, %lld kept", round,
              sent - firstOfRound.last(), qint64(committed.size()), qint64(after.size()));
    }
}

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
