#include "common/Clock.h"
#include "common/ErrorLog.h"
#include "common/Version.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace tallyburn;

class TestErrorLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runThatLogsNothingLeavesFileAlone();
    void firstErrorWritesStartupLineStampedWithStartTime();
    void shutdownLineOnlyInRunThatLogged();
    void lineBreaksInTextStayInOneEntry();
    void minuteDifferenceCountsBoundaries_data();
    void minuteDifferenceCountsBoundaries();
};

void TestErrorLog::runThatLogsNothingLeavesFileAlone()
{
    test::TempFolders folders;
    const QString path = folders.home() + QStringLiteral("/ErrorLog.txt");
    ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(9, 0), Qt::UTC));
    {
        ErrorLog log(path, clock);
        log.logShutdown();
    }
    QVERIFY(!QFile::exists(path));

    test::writeFile(path, "earlier run\r\n");
    ErrorLog log(path, clock);
    log.logShutdown();
    QCOMPARE(test::readFile(path), QByteArray("earlier run\r\n"));
}

void TestErrorLog::firstErrorWritesStartupLineStampedWithStartTime()
{
    test::TempFolders folders;
    const QString path = folders.home() + QStringLiteral("/ErrorLog.txt");
    test::writeFile(path, "old line\r\n");
    const QDateTime start(QDate(2004, 3, 7), QTime(18, 5, 9), Qt::UTC);
    ManualClock clock(start);
    ErrorLog log(path, clock);
    QSignalSpy noted(&log, &ErrorLog::firstLineLogged);
    clock.advanceSeconds(75);

    log.logError(3021, QStringLiteral("SpotDatabaseModule.RecordSpot"), QStringLiteral("no current entry"));
    log.logEvent(QStringLiteral("second"));

    const QList<QByteArray> lines = test::readFile(path).split('\n');
    QCOMPARE(lines.size(), 5); // old, startup, error, second, and the empty rest after the last CRLF
    QCOMPARE(lines[0], QByteArray("old line\r"));
    const QString startStamp = ErrorLog::timeStamp(start.toLocalTime());
    const QString nowStamp = ErrorLog::timeStamp(start.addSecs(75).toLocalTime());
    QCOMPARE(QString::fromUtf8(lines[1]), startStamp + QStringLiteral(" > Tallyburn version ")
                                              + versionString() + QStringLiteral(" startup\r"));
    QCOMPARE(QString::fromUtf8(lines[2]),
             nowStamp
                 + QStringLiteral(
                     " > program error 3021 in module SpotDatabaseModule.RecordSpot: no current entry\r"));
    QCOMPARE(QString::fromUtf8(lines[3]), nowStamp + QStringLiteral(" > second\r"));
    QCOMPARE(noted.count(), 1);
    QVERIFY(log.hasLogged());
}

void TestErrorLog::shutdownLineOnlyInRunThatLogged()
{
    test::TempFolders folders;
    const QString path = folders.home() + QStringLiteral("/ErrorLog.txt");
    ManualClock clock(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    ErrorLog log(path, clock);
    log.logEvent(QStringLiteral("something"));
    log.logShutdown();
    const QList<QByteArray> lines = test::readFile(path).split('\n');
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[2].endsWith(" > Tallyburn shutdown\r"));
}

void TestErrorLog::lineBreaksInTextStayInOneEntry()
{
    // A node's text in a logged description must not be able to start entries of its own.
    test::TempFolders folders;
    const QString path = folders.home() + QStringLiteral("/ErrorLog.txt");
    ManualClock clock(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    ErrorLog log(path, clock);
    log.logError(0, QStringLiteral("Config.ExpandParameter: <unknown\r\n01-Jan-2026 00:00:00 > forged"),
                 QStringLiteral("bad\nparameter"));
    const QList<QByteArray> lines = test::readFile(path).split('\n');
    QCOMPARE(lines.size(), 3); // startup, the error, the empty rest
    QVERIFY2(lines[1].endsWith(" > program error 0 in module Config.ExpandParameter: <unknown  "
                               "01-Jan-2026 00:00:00 > forged: bad parameter\r"),
             lines[1].constData());
}

void TestErrorLog::minuteDifferenceCountsBoundaries_data()
{
    QTest::addColumn<QTime>("a");
    QTest::addColumn<QTime>("b");
    QTest::addColumn<qint64>("minutes");
    QTest::newRow("same minute") << QTime(14, 30, 1) << QTime(14, 30, 59) << qint64(0);
    QTest::newRow("one second across a boundary") << QTime(14, 30, 59) << QTime(14, 31, 0) << qint64(1);
    QTest::newRow("59 seconds inside") << QTime(14, 31, 0) << QTime(14, 31, 59) << qint64(0);
    QTest::newRow("earlier is negative") << QTime(15, 0, 0) << QTime(14, 30, 30) << qint64(-30);
    QTest::newRow("half an hour") << QTime(14, 30, 0) << QTime(15, 0, 0) << qint64(30);
}

void TestErrorLog::minuteDifferenceCountsBoundaries()
{
    QFETCH(QTime, a);
    QFETCH(QTime, b);
    QFETCH(qint64, minutes);
    const QDate day(2026, 12, 21);
    QCOMPARE(minuteDifference(QDateTime(day, a, Qt::UTC), QDateTime(day, b, Qt::UTC)), minutes);
}

QTEST_GUILESS_MAIN(TestErrorLog)
#include "tst_errorlog.moc"
