/*
 * Pins down what ErrorLog writes and when, using a temporary folder and a clock that the tests
 * move by hand. A log is silent until its first entry, which brings the startup line with it; a
 * shutdown line follows only in a run that has logged something. Equal entries within a minute are
 * folded into one line and a later count, and a file that reaches its limit is moved to the older
 * name. The tests read the file back and split it at LF, so each line keeps its CR and the list
 * ends with an empty element. The table at the end covers minuteDifference.
 */
#include "common/Clock.h"
#include "common/ErrorLog.h"
#include "common/Version.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    void repeatsWithinAMinuteAreCountedOnOneLine();
    void openRepeatCountsAreWrittenAtShutdown();
    void fullLogIsSetAsideKeepingOneOlderFile_data();
    void fullLogIsSetAsideKeepingOneOlderFile();
    void linesGoThroughOneOpenFile();
    void minuteDifferenceCountsBoundaries_data();
    void minuteDifferenceCountsBoundaries();
};

void TestErrorLog::runThatLogsNothingLeavesFileAlone()
{
    test::TempFolders folders;
    const QString path = folders.home() + QStringLiteral("/ErrorLog.txt");
    ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(9, 0), Qt::UTC));
    {
        // The log is opened, shut down and destroyed without an entry, and none of these steps may
        // create the file.
        ErrorLog log(path, clock);
        log.logShutdown();
    }
    QVERIFY(!QFile::exists(path));

    // The same again with a file already there, which must keep its bytes.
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
    // Moving the clock before the first entry sets the two times apart: the startup line must show
    // 18:05:09 UTC, when the log was made, and the entries 18:06:24, when they were logged, both
    // as local time.
    clock.advanceSeconds(75);

    log.logError(3021, QStringLiteral("SpotDatabaseModule.RecordSpot"), QStringLiteral("no current entry"));
    log.logEvent(QStringLiteral("second"));

    const QList<QByteArray> lines = test::readFile(path).split('\n');
    QCOMPARE(lines.size(), 5); // old, startup, error, second, and the empty rest after the last CRLF
    QCOMPARE(lines[0], QByteArray("old line\r"));
    // Stamps are in local time while the clock holds UTC. The expected text goes through the same
    // conversion, so the test passes in whatever time zone it runs.
    const QString startStamp = ErrorLog::timeStamp(start.toLocalTime());
    const QString nowStamp = ErrorLog::timeStamp(start.addSecs(75).toLocalTime());
    QCOMPARE(QString::fromUtf8(lines[1]), startStamp + QStringLiteral(" > Tallyburn version ")
                                              + versionString() + QStringLiteral(" startup\r"));
    QCOMPARE(QString::fromUtf8(lines[2]),
             nowStamp
                 + QStringLiteral(
                     " > program error 3021 in module SpotDatabaseModule.RecordSpot: no current entry\r"));
    QCOMPARE(QString::fromUtf8(lines[3]), nowStamp + QStringLiteral(" > second\r"));
    // Two entries, one signal: it marks the run's first line, not each line.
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
    // Startup, the event, shutdown, and the empty rest after the last CRLF.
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
    // Each break character turns into one space, so the CRLF leaves two spaces before
    // "01-Jan-2026" and the LF in "bad\nparameter" leaves one. Both the procedure and the
    // description have to be treated this way.
    log.logError(0, QStringLiteral("Config.ExpandParameter: <unknown\r\n01-Jan-2026 00:00:00 > forged"),
                 QStringLiteral("bad\nparameter"));
    const QList<QByteArray> lines = test::readFile(path).split('\n');
    QCOMPARE(lines.size(), 3); // startup, the error, the empty rest
    QVERIFY2(lines[1].endsWith(" > program error 0 in module Config.ExpandParameter: <unknown  "
                               "01-Jan-2026 00:00:00 > forged: bad parameter\r"),
             lines[1].constData());
}

namespace {

// The texts after " > " of every line of a log file.
QStringList loggedTexts(const QString& path)
{
    QStringList texts;
    for (const QByteArray& line : test::readFile(path).split('\n')) {
        // Drops the empty element that split leaves after the last CRLF.
        if (line.isEmpty())
            continue;
        const QString text = QString::fromUtf8(line).chopped(1); // the CR
        // Cuts at the first " > ", which ends the time stamp, so an entry that contains the same
        // characters again keeps the rest of its text. The 3 is the length of that separator.
        texts << text.mid(text.indexOf(QStringLiteral(" > ")) + 3);
    }
    return texts;
}

} // namespace

void TestErrorLog::repeatsWithinAMinuteAreCountedOnOneLine()
{
    test::TempFolders folders;
    const QString path = folders.home() + QStringLiteral("/ErrorLog.txt");
    ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(9, 0, 10), Qt::UTC));
    ErrorLog log(path, clock);
    // The check for finished minutes runs on a real timer, and 5 ms keeps the wait short. The
    // minute itself is measured on the manual clock, so nothing ends before the test moves it.
    log.setRepeatCheckIntervalMs(5);
    const QString procedure = QStringLiteral("SpotDatabaseModule.RecordSpot");
    const QString full = QStringLiteral("program error 0 in module SpotDatabaseModule.RecordSpot: disk full");

    // Entries fall at 9:00:10, :20, :30, :40 and :50, and the clock then stands at 9:01:00. That
    // is a new minute on the clock but only 50 seconds after the first entry, so the window is
    // still open.
    for (int i = 0; i < 5; ++i) {
        log.logError(0, procedure, QStringLiteral("disk full"));
        clock.advanceSeconds(10);
    }
    // Another procedure with the same text is another entry.
    log.logError(0, QStringLiteral("SpotDatabaseModule.EnqueueSpot"), QStringLiteral("disk full"));
    log.logEvent(QStringLiteral("once only"));
    const QStringList during = loggedTexts(path);
    // Startup, the first "disk full", the one from EnqueueSpot, and "once only"; the four repeats
    // are held back.
    QCOMPARE(during.size(), 4);
    QCOMPARE(during[1], full);
    QVERIFY(during[2].contains(QStringLiteral("EnqueueSpot")));

    // Nothing more is logged: the count comes when the minute of the first line is over.
    clock.advanceSeconds(11);
    // It is now 9:01:11, 61 seconds after the first entry. The waiting macro runs the event loop,
    // without which the timer could not fire. Five entries less the one written in full give a
    // count of 4, and the two entries that were not repeated add no line.
    QTRY_COMPARE(loggedTexts(path).size(), 5);
    QCOMPARE(loggedTexts(path).last(), full + QStringLiteral(" (repeated 4 times)"));

    // A window that ended is forgotten: the next one is written in full again, and one
    // that saw no repeat adds no count line.
    log.logError(0, procedure, QStringLiteral("disk full"));
    QCOMPARE(loggedTexts(path).size(), 6);
    QCOMPARE(loggedTexts(path).last(), full);
    clock.advanceSeconds(120);
    log.logEvent(QStringLiteral("later"));
    const QStringList after = loggedTexts(path);
    // Just one line more than before: the window opened by the last "disk full" ended with no
    // repeat to count.
    QCOMPARE(after.size(), 7);
    QCOMPARE(after.last(), QStringLiteral("later"));
}

void TestErrorLog::openRepeatCountsAreWrittenAtShutdown()
{
    test::TempFolders folders;
    const QString path = folders.home() + QStringLiteral("/ErrorLog.txt");
    ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(9, 0, 10), Qt::UTC));
    ErrorLog log(path, clock);
    // The clock stands still and no event loop runs, so the minute cannot end by itself. Shutdown
    // has to write the open count, and do so before its own line, or the two repeats would be
    // lost.
    for (int i = 0; i < 3; ++i)
        log.logEvent(QStringLiteral("queue overflow"));
    log.logShutdown();
    QCOMPARE(
        loggedTexts(path),
        QStringList({QStringLiteral("Tallyburn version ") + versionString() + QStringLiteral(" startup"),
                     QStringLiteral("queue overflow"), QStringLiteral("queue overflow (repeated 2 times)"),
                     QStringLiteral("Tallyburn shutdown")}));
}

void TestErrorLog::fullLogIsSetAsideKeepingOneOlderFile_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::newRow("the real limit") << ErrorLog::DefaultMaxFileBytes;
    QTest::newRow("a small limit, set aside several times") << qint64(2000);
}

void TestErrorLog::fullLogIsSetAsideKeepingOneOlderFile()
{
    QFETCH(qint64, limit);
    test::TempFolders folders;
    const QString path = folders.home() + QStringLiteral("/ErrorLog.txt");
    const QString older = folders.home() + QStringLiteral("/ErrorLog.1.txt");
    // An older file is already there, so the first move has to replace it; a rename that refuses
    // an existing target would not be enough.
    test::writeFile(older, "from a run long ago\r\n");
    ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(9, 0), Qt::UTC));
    ErrorLog log(path, clock);
    // The first row sets no limit at all, which tests the default as it is in force and not merely
    // the setter.
    if (limit != ErrorLog::DefaultMaxFileBytes)
        log.setMaxFileBytes(limit);
    QCOMPARE(log.olderPathname(), older);

    // Distinct texts, so none is folded; enough for the file to pass its limit at least once.
    const int lines = int(limit / 60) + 10;
    // For a limit of 2000 this makes 2000 / 60 + 10 = 43 entries. The text of each is at least 66
    // characters long before the stamp and line end are added, so together they pass 2838 bytes
    // and force a move.
    for (int i = 0; i < lines; ++i)
        log.logError(0, QStringLiteral("SpotDatabaseModule.RecordSpot"), QStringLiteral("failure %1").arg(i));

    // Neither file exceeds the limit, so the move must come before the line that would cross it.
    // The older file being more than half full shows that the move does not come far too early
    // either.
    QVERIFY(QFileInfo(path).size() <= limit);
    QVERIFY(QFileInfo(older).size() <= limit);
    QVERIFY(QFileInfo(older).size() > limit / 2);
    QCOMPARE(QDir(folders.home()).entryList({QStringLiteral("ErrorLog*")}, QDir::Files).size(), 2);
    const QStringList olderTexts = loggedTexts(older);
    const QStringList current = loggedTexts(path);
    QVERIFY(!olderTexts.contains(QStringLiteral("from a run long ago")));
    // Nothing is lost at the seam: the current file goes on where the older one stopped.
    const auto number = [](const QString& text) { return text.section(u' ', -1).toInt(); };
    // The number is the last word of an entry, as in "failure 17". The current file has to begin
    // with such an entry: a second startup line after the move would have no number and break the
    // comparison.
    QCOMPARE(number(current.first()), number(olderTexts.last()) + 1);
    QCOMPARE(number(current.last()), lines - 1);
}

void TestErrorLog::linesGoThroughOneOpenFile()
{
    test::TempFolders folders;
    const QString path = folders.home() + QStringLiteral("/ErrorLog.txt");
    ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(9, 0), Qt::UTC));
    ErrorLog log(path, clock);
    // Counts this process's descriptors for the log by following the links in /proc/self/fd, which
    // ties the test to Linux. Those links show resolved paths, so the log's path is resolved too
    // before comparing.
    const auto openHandles = [&path] {
        int n = 0;
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
            n += fd.symLinkTarget() == QFileInfo(path).canonicalFilePath() ? 1 : 0;
        return n;
    };
    for (int i = 0; i < 3; ++i) {
        log.logEvent(QStringLiteral("line %1").arg(i));
        // Each line is on disk as soon as it is logged, not held in a buffer.
        QCOMPARE(loggedTexts(path).last(), QStringLiteral("line %1").arg(i));
        // Still one after three lines: the file is neither closed between lines nor opened again
        // on top of the old handle.
        QCOMPARE(openHandles(), 1);
    }
    // Deleted to clear it: the next line begins a new file.
    QVERIFY(QFile::remove(path));
    // On Linux a deleted file can still be written through an open handle, so the log has to
    // notice that its path is gone; otherwise this line would vanish with the old file.
    log.logEvent(QStringLiteral("after the clearing"));
    // The new file has no startup line, since that belongs to the run and was written before the
    // deletion.
    QCOMPARE(loggedTexts(path), QStringList{QStringLiteral("after the clearing")});
    QCOMPARE(openHandles(), 1);
}

void TestErrorLog::minuteDifferenceCountsBoundaries_data()
{
    QTest::addColumn<QTime>("a");
    QTest::addColumn<QTime>("b");
    QTest::addColumn<qint64>("minutes");
    // Whole minutes of the clock are compared, not elapsed time: 58 seconds within 14:30 give 0,
    // while the single second in the next row crosses into 14:31 and gives 1.
    QTest::newRow("same minute") << QTime(14, 30, 1) << QTime(14, 30, 59) << qint64(0);
    QTest::newRow("one second across a boundary") << QTime(14, 30, 59) << QTime(14, 31, 0) << qint64(1);
    QTest::newRow("59 seconds inside") << QTime(14, 31, 0) << QTime(14, 31, 59) << qint64(0);
    // From 15:00 back to 14:30 is -30, although only 29 and a half minutes lie between the two
    // times.
    QTest::newRow("earlier is negative") << QTime(15, 0, 0) << QTime(14, 30, 30) << qint64(-30);
    QTest::newRow("half an hour") << QTime(14, 30, 0) << QTime(15, 0, 0) << qint64(30);
}

void TestErrorLog::minuteDifferenceCountsBoundaries()
{
    QFETCH(QTime, a);
    QFETCH(QTime, b);
    QFETCH(qint64, minutes);
    const QDate day(2026, 12, 21);
    // The result is the second time less the first, so a later second time is positive.
    QCOMPARE(minuteDifference(QDateTime(day, a, Qt::UTC), QDateTime(day, b, Qt::UTC)), minutes);
}

QTEST_GUILESS_MAIN(TestErrorLog)
#include "tst_errorlog.moc"
