// A maintenance action killed in the middle leaves the spot database exactly as it was.

#include "common/ErrorLog.h"
#include "spots/SpotSchema.h"
#include "spots/SpotStore.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimeZone>

using namespace tallyburn;

namespace {

// Large enough for each kill point below. One entry a minute from 1 October gives 92 days * 1440 =
// 132,480 entries before 2004, so a kill after 100,000 deleted rows still falls inside the prune.
// Shrinking this number moves those limits too.
constexpr int EntryCount = 200000;

// A digest of every entry, field by field, in creation order.
QByteArray fingerprint(const QSqlDatabase& db, qint64* count)
{
    // On a failed query the result is empty and count stays 0, so the caller's comparison with
    // EntryCount fails instead of two empty digests passing as equal.
    QSqlQuery q(db);
    // Rows are read once from front to back, so Qt need not cache 200,000 of them.
    q.setForwardOnly(true);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    *count = 0;
    if (!q.exec(QStringLiteral("SELECT rowid, %1 FROM Spots ORDER BY rowid").arg(spotschema::columnList())))
        return {};
    while (q.next()) {
        ++*count;
        // The bound is inclusive because column 0 is the rowid and the SpotFieldCount fields
        // follow it.
        for (int i = 0; i <= SpotFieldCount; ++i) {
            hash.addData(q.value(i).toString().toUtf8());
            // The separator keeps field borders in the digest: without it "AB","C" and "A","BC"
            // would hash alike.
            hash.addData("\x1f");
        }
    }
    return hash.result();
}

} // namespace

class TestMaintenanceAtomicity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void killedInTheMiddleLeavesEveryEntry_data();
    void killedInTheMiddleLeavesEveryEntry();

private:
    test::TempFolders m_folders;
    // Built once in initTestCase. Each data row works on a fresh copy, so a killed child cannot
    // spoil the next row.
    QString m_template;
    QByteArray m_fingerprint;
};

void TestMaintenanceAtomicity::initTestCase()
{
    QDir().mkpath(m_folders.home());
    m_template = m_folders.home() + QStringLiteral("/Template.db");
    ManualClock clock(QDateTime(QDate(2004, 3, 5), QTime(15, 0), QTimeZone::utc()));
    ErrorLog log(m_folders.home() + QStringLiteral("/ErrorLog.txt"), clock);
    SpotStore store(log);
    QVERIFY(store.createSpotDatabase(m_template));
    store.openSpotdatabase(m_template);
    QVERIFY(store.isSpotDatabaseOpen());
    {
        QSqlDatabase db = store.database();
        QSqlQuery q(db);
        // One transaction around the whole loop, otherwise SQLite would commit 200,000 times.
        QVERIFY(q.exec(QStringLiteral("BEGIN")));
        QVERIFY(q.prepare(
            QStringLiteral("INSERT INTO Spots (Callsign, DXCCPrefix, Frequency, FirstTime, LastTime, Band,"
                           " Mode, BandProgress, ModeProgress, CountryProgress, CountryWorked, \"Index\")"
                           " VALUES (?, ?, ?, ?, ?, '20M', 'CW', '?', '?', '?', 'N', ?)")));
        // One entry a minute from October 2003: two thirds lie before 2004.
        const QDateTime start(QDate(2003, 10, 1), QTime(0, 0), QTimeZone::utc());
        for (int i = 0; i < EntryCount; ++i) {
            const QString time = spotschema::timeToStored(start.addSecs(60LL * i));
            q.bindValue(0, QStringLiteral("QA%1").arg(i % 5000));
            // Every fifth entry gets prefix QA, which makes 200,000 / 5 = 40,000, the number the
            // award rows rely on.
            q.bindValue(1, i % 5 == 0 ? QStringLiteral("QA") : QStringLiteral("QB"));
            q.bindValue(2, 14000.0 + i % 300);
            q.bindValue(3, time);
            q.bindValue(4, time);
            q.bindValue(5, i + 1);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("COMMIT")));
        qint64 count = 0;
        m_fingerprint = fingerprint(db, &count);
        QCOMPARE(count, EntryCount);
    }
    store.closeSpotDatabase();
    // Only the main file is copied later. Entries still sitting in a leftover log would be missing
    // from each copy.
    QVERIFY(!QFile::exists(m_template + QStringLiteral("-wal")));
}

void TestMaintenanceAtomicity::killedInTheMiddleLeavesEveryEntry_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("when");
    QTest::addColumn<int>("rows");           // entries deleted or changed before the kill
    QTest::addColumn<bool>("framesWritten"); // changed pages already in the log when killed
    // The prune deletes 132,480 entries, the award update changes 40,000.
    QTest::newRow("prune, while deleting") << "prune"
                                           << "rows" << 100000 << true;
    QTest::newRow("prune, at the commit") << "prune"
                                          << "commit" << 0 << true;
    // With false the log size is not checked for this row; the comparison of the entries still is.
    QTest::newRow("clear, at the commit") << "clear"
                                          << "commit" << 0 << false;
    QTest::newRow("award update, while updating") << "award"
                                                  << "rows" << 30000 << true;
    QTest::newRow("award update, at the commit") << "award"
                                                 << "commit" << 0 << true;
}

void TestMaintenanceAtomicity::killedInTheMiddleLeavesEveryEntry()
{
    QFETCH(QString, action);
    QFETCH(QString, when);
    QFETCH(int, rows);
    QFETCH(bool, framesWritten);
    const QString path = m_folders.home() + QStringLiteral("/Spots.db");
    // The previous row's killed child may have left a log, which SQLite would apply to the new
    // copy. The database itself must go too, as QFile::copy does not overwrite.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    QVERIFY(QFile::copy(m_template, path));

    QProcess child;
    child.start(QStringLiteral(MAINTENANCE_CRASH_CHILD), {path, action, when, QString::number(rows)});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray output = child.readAllStandardOutput();
    // Together these three checks prove that the kill landed inside the action: it had begun, it
    // did not end, and the process died abnormally.
    QVERIFY2(output.contains("started"), output.constData());
    QVERIFY2(!output.contains("finished"), output.constData());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // Measured before the store opens the file, since SQLite may empty or delete the log from then
    // on. A missing file counts as size 0.
    const qint64 walSize = QFileInfo(path + QStringLiteral("-wal")).size();
    if (framesWritten)
        QVERIFY2(walSize > 64 * 4096, qPrintable(QString::number(walSize)));

    ManualClock clock(QDateTime(QDate(2004, 3, 5), QTime(15, 0), QTimeZone::utc()));
    ErrorLog log(m_folders.home() + QStringLiteral("/ErrorLog.txt"), clock);
    SpotStore store(log);
    store.openSpotdatabase(path);
    // A refused open says why in the error log.
    QVERIFY2(store.isSpotDatabaseOpen(), test::readFile(log.pathname()).constData());
    QCOMPARE(store.entryCount(), EntryCount);
    QCOMPARE(store.entryCounter(), EntryCount);
    qint64 count = 0;
    // Fills count as well, so the check of count has to come after it.
    QCOMPARE(fingerprint(store.database(), &count), m_fingerprint);
    QCOMPARE(count, EntryCount);
    QSqlQuery q(store.database());
    // Also covers pages and indexes that reading the entries in rowid order need not touch.
    QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
}

// Runs on a core application without a GUI. The moc include after it is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMaintenanceAtomicity)
#include "tst_maintenanceatomicity.moc"
