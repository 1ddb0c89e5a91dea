/*
 * Exercises a SpotStore against real SQLite files in temporary folders: creating, opening,
 * refusing, waiting for locks, upgrading, and writing entries. A fixture supplies the store
 * together with a recorder, a settable clock and an error log. Files come either from the store
 * itself or from a raw connection that imitates another program or an older layout. Results are
 * then observed from three sides: signals caught by spies, the text of the log, and SQL run on the
 * store's own connection. Lock tests need a running event loop, because the retries happen while
 * the test waits.
 */
#include "SpotFixture.h"

#include "spots/SpotStoreTexts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTest>
#include <QTimeZone>

#include <unistd.h>

using namespace tallyburn;
using namespace tallyburn::test;

namespace {

// A raw connection of the test's own, for hand-made files and outside locks.
struct RawDb {
    // Kept beside the handle because removeDatabase() needs the connection name after the handle
    // has been cleared.
    QString name;
    QSqlDatabase db;
    // Qt replaces an existing connection when a name is added twice, so two of these alive at once
    // need different names; the lock holders use "locker" for that reason.
    explicit RawDb(const QString& path, const QString& connection = QStringLiteral("raw"))
        : name(connection), db(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection))
    {
        db.setDatabaseName(path);
        // SQLite creates a file that does not exist yet, which is how makeOldFile gets its file.
        db.open();
    }
    bool exec(const QString& sql)
    {
        QSqlQuery q(db);
        const bool ok = q.exec(sql);
        if (!ok)
            qWarning() << sql << q.lastError().text();
        return ok;
    }
    // The order matters: the member handle has to be replaced by an empty one before
    // removeDatabase(), or Qt warns that the connection is still in use. Closing also releases
    // locks and drops a transaction that was not committed.
    ~RawDb()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
};

// A table with the first `fields` fields of the layout and two entries.
void makeOldFile(const QString& path, int fields)
{
    // Local to this function, so the file is closed and unlocked by the time the store opens it.
    RawDb raw(path);
    QStringList columns;
    // Column definitions come from the schema in enum order, so a count of 19 gives a table with
    // the leading 19 fields and nothing after them.
    for (int i = 0; i < fields; ++i)
        columns << spotschema::columnDefinition(static_cast<SpotField>(i));
    raw.exec(QStringLiteral("CREATE TABLE Spots (%1)").arg(columns.join(QStringLiteral(", "))));
    // The two rows get rowids 1 and 2 in this order; nineteenFieldTableIsUpgraded fetches 1 and
    // expects the next entry to be 3.
    raw.exec(
        QStringLiteral("INSERT INTO Spots (Callsign, LastTime) VALUES ('QA1AA', '2004-03-05 14:00:00')"));
    raw.exec(
        QStringLiteral("INSERT INTO Spots (Callsign, LastTime) VALUES ('QA1BB', '2004-03-05 14:01:00')"));
}

// Asks the file rather than the schema code: table_info yields one row per column, and a missing
// table counts as 0.
int columnCount(SpotStore& store)
{
    QSqlQuery q(store.database());
    q.exec(QStringLiteral("PRAGMA table_info(Spots)"));
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

} // namespace

// Qt Test runs the private slots as test functions and calls a slot ending in _data first to
// supply rows for its namesake. Each test builds its own fixture or folders, so none depends on
// another having run.
class TestSpotStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createMakesEmptyTableWithIndexes();
    void createRefusesMissingFolderAndExistingFile();
    void openMissingFileIsSilent();
    void badFilesAreRefusedAndProgramCarriesOn_data();
    void badFilesAreRefusedAndProgramCarriesOn();
    void fileLockedAtStartOpensOnceFreed_data();
    void fileLockedAtStartOpensOnceFreed();
    void closingEndsTheWaitForALockedFile();
    void nineteenFieldTableIsUpgraded();
    void entryCounterRestartsFromEntryCount();
    void originFlagField_data();
    void originFlagField();
    void windowTexts();
    void signalsWaitForCommit();
    void valuesAreStoredAsTheirStoredForm_data();
    void valuesAreStoredAsTheirStoredForm();
    void noticesCarryTheRecordsHandedOver();
};

void TestSpotStore::createMakesEmptyTableWithIndexes()
{
    // With false the fixture leaves the store closed, so the test makes the folder and the file
    // itself.
    SpotFixture f(false);
    QDir().mkpath(f.folders.home() + QStringLiteral("/Databases"));
    QSignalSpy created(&f.store, &SpotStore::spotDatabaseCreated);
    QVERIFY(f.store.createSpotDatabase(f.dbPath()));
    QCOMPARE(created.size(), 1);
    QCOMPARE(created[0][0].toString(), f.dbPath());

    QSignalSpy reset(&f.store, &SpotStore::entriesReset);
    f.store.openSpotdatabase(f.dbPath());
    QVERIFY(f.store.isSpotDatabaseOpen());
    QCOMPARE(reset.size(), 1);
    QCOMPARE(f.store.entryCount(), 0);
    QCOMPARE(f.store.entryCounter(), 0);
    QCOMPARE(spotDatabaseSizeCaption(f.store.entryCount()),
             QStringLiteral("Size Limit (current size: 0 entries)"));
    // A literal instead of SpotFieldCount, so adding or removing a field fails here and in the
    // upgrade test until the number is reconsidered.
    QCOMPARE(columnCount(f.store), 30);

    QSqlQuery q(f.store.database());
    QVERIFY(q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name")));
    QStringList indexes;
    while (q.next())
        indexes << q.value(0).toString();
    // An exact list, so an additional index fails the test as well, including one SQLite would
    // make by itself for a unique constraint.
    QCOMPARE(indexes, (QStringList{QStringLiteral("Callsign"), QStringLiteral("DXCCPrefix"),
                                   QStringLiteral("LastTime")}));
    QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
    // The log file's absence stands for "nothing was logged"; other tests here use the same check.
    QVERIFY(!QFile::exists(f.log.pathname()));
}

void TestSpotStore::createRefusesMissingFolderAndExistingFile()
{
    SpotFixture f(false);
    const QString inMissing = f.folders.home() + QStringLiteral("/NoSuchFolder/Spots.db");
    QSignalSpy created(&f.store, &SpotStore::spotDatabaseCreated);
    QVERIFY(!f.store.createSpotDatabase(inMissing));
    QVERIFY(f.errorLog().contains(QStringLiteral("Unable to create spot database ") + inMissing));

    const QString existing = f.folders.home() + QStringLiteral("/existing.db");
    writeFile(existing, "operator's own file");
    QVERIFY(!f.store.createSpotDatabase(existing));
    // Comparing the bytes shows that the refusal came before anything was written to a file that
    // was already there.
    QCOMPARE(readFile(existing), QByteArray("operator's own file"));
    QVERIFY(f.errorLog().contains(QStringLiteral("Unable to create spot database ") + existing));
    QCOMPARE(created.size(), 0);
}

void TestSpotStore::openMissingFileIsSilent()
{
    SpotFixture f(false);
    QSignalSpy reset(&f.store, &SpotStore::entriesReset);
    f.store.openSpotdatabase(f.folders.home() + QStringLiteral("/nothing.db"));
    QVERIFY(!f.store.isSpotDatabaseOpen());
    QCOMPARE(reset.size(), 0);
    QVERIFY(!QFile::exists(f.log.pathname()));
    // SQLite by default would create an empty file when opening a missing path, so this shows that
    // the attempt left nothing behind.
    QVERIFY(!QFile::exists(f.folders.home() + QStringLiteral("/nothing.db")));
}

void TestSpotStore::badFilesAreRefusedAndProgramCarriesOn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("not a database") << "garbage";
    QTest::newRow("locked by another program") << "locked";
    QTest::newRow("read-only") << "readonly";
    QTest::newRow("ten fields") << "ten";
    QTest::newRow("no table Spots") << "notable";
}

void TestSpotStore::badFilesAreRefusedAndProgramCarriesOn()
{
    QFETCH(QString, kind);
    // Starts with a good database open, so that the refused open can also be seen to close the
    // previous one.
    SpotFixture f;
    QVERIFY(f.store.isSpotDatabaseOpen());
    const QString bad = f.folders.home() + QStringLiteral("/bad.db");
    std::unique_ptr<RawDb> locker;
    bool immutable = false;
    // Runs on an early return from a failed check or a skip too. It is declared after the
    // variables it refers to and after the fixture, so it is executed while they still exist and
    // makes the file removable before the temporary folder goes.
    auto cleanup = qScopeGuard([&] {
        if (immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), bad});
        QFile(bad).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    });

    if (kind == QLatin1String("garbage")) {
        // 4096 bytes of 'x' lack the header that SQLite expects at the start of a database file.
        writeFile(bad, QByteArray(4096, 'x'));
    } else if (kind == QLatin1String("ten")) {
        // Too short to be upgraded, unlike the 19-field table in nineteenFieldTableIsUpgraded.
        makeOldFile(bad, 10);
    } else if (kind == QLatin1String("notable")) {
        RawDb raw(bad);
        raw.exec(QStringLiteral("CREATE TABLE Other (x)"));
    } else {
        QVERIFY(f.store.createSpotDatabase(bad));
        if (kind == QLatin1String("locked")) {
            locker = std::make_unique<RawDb>(bad, QStringLiteral("locker"));
            // Must come before the transaction: in WAL mode BEGIN EXCLUSIVE alone still lets other
            // connections read, while exclusive locking mode shuts them out.
            QVERIFY(locker->exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
            QVERIFY(locker->exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(locker->exec(QStringLiteral("INSERT INTO Spots (Callsign) VALUES ('QA1AA')")));
        } else if (::geteuid() == 0) {
            // Permissions do not stop root; the immutable attribute does.
            immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), bad}) == 0;
            // The attribute depends on the file system and on privileges the process may lack, so
            // the row is skipped instead of failed.
            if (!immutable)
                QSKIP("cannot make a file read-only for root here");
        } else {
            QVERIFY(QFile(bad).setPermissions(QFile::ReadOwner));
        }
    }
    // Taken after the preparation, so the later comparison covers only what the refused open did
    // to the file.
    const QByteArray before = readFile(bad);

    QSignalSpy reset(&f.store, &SpotStore::entriesReset);
    f.store.openSpotdatabase(bad);
    QVERIFY(!f.store.isSpotDatabaseOpen());
    QVERIFY2(f.errorLog().contains(QStringLiteral("in module SpotDatabaseModule.OpenSpotdatabase:")),
             qPrintable(f.errorLog()));
    QCOMPARE(readFile(bad), before);
    QVERIFY(reset.size() >= 1); // the previous database's views are gone

    // A spot arriving now is refused with a logged reason, not a crash.
    f.record(SpotFixture::spot(QStringLiteral("QA1BC"), QStringLiteral("14025.0"), QStringLiteral("1500Z")));
    QVERIFY(f.errorLog().contains(QStringLiteral("SpotDatabaseModule.RecordSpot")));

    locker.reset();
    // The good file opens again afterwards, so a failed open leaves no state in the store that
    // blocks the next one.
    f.store.openSpotdatabase(f.dbPath());
    QVERIFY(f.store.isSpotDatabaseOpen());
}

void TestSpotStore::fileLockedAtStartOpensOnceFreed_data()
{
    QTest::addColumn<QString>("kind");
    // A program writing to our WAL file, and one holding an older journal file exclusively
    // (nothing at all can be read from it then).
    QTest::newRow("writer") << "writer";
    QTest::newRow("exclusive") << "exclusive";
}

// Follows one wait from start to end: the open fails on the lock, the store reports it once and
// keeps trying, the other connection commits and closes, and a later retry succeeds.
void TestSpotStore::fileLockedAtStartOpensOnceFreed()
{
    QFETCH(QString, kind);
    SpotFixture f(false);
    QDir().mkpath(f.folders.home() + QStringLiteral("/Databases"));
    std::unique_ptr<RawDb> locker;
    if (kind == QLatin1String("writer")) {
        QVERIFY(f.store.createSpotDatabase(f.dbPath()));
        locker = std::make_unique<RawDb>(f.dbPath(), QStringLiteral("locker"));
        // IMMEDIATE takes the write lock at once. In a WAL file others may still read, but they do
        // not see the inserted row until it is committed.
        QVERIFY(locker->exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(locker->exec(QStringLiteral("INSERT INTO Spots (Callsign) VALUES ('QA1AA')")));
    } else {
        // Made by the raw connection, so the file has SQLite's default rollback journal instead of
        // WAL. It has the full set of fields, so no columns are missing when the store gets in.
        locker = std::make_unique<RawDb>(f.dbPath(), QStringLiteral("locker"));
        QStringList columns;
        for (int i = 0; i < SpotFieldCount; ++i)
            columns << spotschema::columnDefinition(static_cast<SpotField>(i));
        QVERIFY(
            locker->exec(QStringLiteral("CREATE TABLE Spots (%1)").arg(columns.join(QStringLiteral(", ")))));
        QVERIFY(locker->exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
        QVERIFY(locker->exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QVERIFY(locker->exec(QStringLiteral("INSERT INTO Spots (Callsign) VALUES ('QA1AA')")));
    }
    // A short interval lets several retries fall within the 200 ms wait below.
    f.store.setLockRetryInterval(20);
    QSignalSpy waiting(&f.store, &SpotStore::waitingForUnlockChanged);
    QSignalSpy reset(&f.store, &SpotStore::entriesReset);

    f.store.openSpotdatabaseWhenUnlocked(f.dbPath());
    QVERIFY(!f.store.isSpotDatabaseOpen());
    QVERIFY(f.store.isWaitingForUnlock());
    QCOMPARE(waiting.size(), 1);
    // The recorder follows the store's state: it cannot drain while the file is locked and can
    // once it is open.
    QVERIFY(!f.recorder.canDrain());
    // Retries go on quietly.
    QTest::qWait(200);
    // Only the first failure is logged as an error. The count is still 1 after the file opens, so
    // the line about the length of the wait is not written as a program error.
    QCOMPARE(f.errorLog().count(QStringLiteral("program error")), 1);
    QVERIFY(f.errorLog().contains(QStringLiteral(
        "program error 5 in module SpotDatabaseModule.OpenSpotdatabase: another program holds the spot "
        "database locked")));

    // What the other program wrote is there when the file opens.
    QVERIFY(locker->exec(QStringLiteral("COMMIT")));
    // Committing is not enough in the exclusive case, since that locking mode keeps the file lock
    // until the connection closes.
    locker.reset();
    // Runs the event loop while polling, which gives the pending retry its chance to fire.
    QTRY_VERIFY(f.store.isSpotDatabaseOpen());
    QVERIFY(!f.store.isWaitingForUnlock());
    // One signal for the start of the wait and one for its end; the retries between them emit
    // none.
    QCOMPARE(waiting.size(), 2);
    QVERIFY(reset.size() >= 1);
    QVERIFY(f.recorder.canDrain());
    // The one entry is the row the other connection inserted, so the count was taken at the
    // successful open and not at the first attempt.
    QCOMPARE(f.store.entryCount(), 1);
    QCOMPARE(f.errorLog().count(QStringLiteral("program error")), 1);
    QVERIFY(f.errorLog().contains(QStringLiteral(" opened after a wait of ")));
}

void TestSpotStore::closingEndsTheWaitForALockedFile()
{
    SpotFixture f(false);
    QDir().mkpath(f.folders.home() + QStringLiteral("/Databases"));
    QVERIFY(f.store.createSpotDatabase(f.dbPath()));
    RawDb locker(f.dbPath(), QStringLiteral("locker"));
    QVERIFY(locker.exec(QStringLiteral("BEGIN IMMEDIATE")));
    f.store.setLockRetryInterval(20);
    f.store.openSpotdatabaseWhenUnlocked(f.dbPath());
    QVERIFY(f.store.isWaitingForUnlock());
    f.store.closeSpotDatabase();
    QVERIFY(!f.store.isWaitingForUnlock());
    QVERIFY(locker.exec(QStringLiteral("COMMIT")));
    // The lock is gone by now, so a retry still pending would succeed within this time and open
    // the file; staying closed shows that closing cancelled it.
    QTest::qWait(100);
    QVERIFY(!f.store.isSpotDatabaseOpen());
}

void TestSpotStore::nineteenFieldTableIsUpgraded()
{
    SpotFixture f(false);
    const QString old = f.folders.home() + QStringLiteral("/old.db");
    // 19 fields are the older layout the store accepts; reaching 30 means that 11 columns were
    // added on opening.
    makeOldFile(old, 19);
    f.store.openSpotdatabase(old);
    QVERIFY2(f.store.isSpotDatabaseOpen(), qPrintable(f.errorLog()));
    QCOMPARE(columnCount(f.store), 30);
    QCOMPARE(f.store.entryCount(), 2);
    const auto entry = f.store.fetch(1);
    QVERIFY(entry);
    QCOMPARE(entry->text(SpotField::Callsign), QStringLiteral("QA1AA"));
    // Old entries hold null in the added fields, not an empty text or a default flag.
    for (int i = static_cast<int>(SpotField::UN); i < SpotFieldCount; ++i)
        QVERIFY(entry->values[i].isNull());

    // The added fields take writes like the original ones.
    f.record(SpotFixture::spot(QStringLiteral("QA7XY"), QStringLiteral("14025.0"), QStringLiteral("1500Z")));
    const auto added = f.store.fetch(3);
    QVERIFY2(added, qPrintable(f.errorLog()));
    QCOMPARE(added->text(SpotField::EU), QStringLiteral("Y"));
    // The counter starts from the 2 entries found at opening, so the next entry gets index 3.
    QCOMPARE(added->index(), 3);

    // A second open finds nothing more to add.
    f.store.closeSpotDatabase();
    f.store.openSpotdatabase(old);
    QCOMPARE(columnCount(f.store), 30);
    QVERIFY(!QFile::exists(f.log.pathname()));
}

// The index of a new entry comes from a counter that is set to the number of entries at opening,
// not to the highest index in the file. With 100 entries and the first 50 deleted, indexes 51 to
// 100 remain, the counter restarts at 50, and the next entry is numbered 51 a second time. Index
// is therefore not unique, and rowid is what identifies an entry.
void TestSpotStore::entryCounterRestartsFromEntryCount()
{
    SpotFixture f;
    for (int i = 0; i < 100; ++i) {
        // Clock and spot time advance together by a minute, from 12:00 to 13:39, and the callsigns
        // differ, so the 100 spots become 100 entries.
        f.clock.set(utc(2004, 3, 5, 12, 0).addSecs(i * 60));
        const QString time = f.clock.utcNow().toString(QStringLiteral("HHmm"));
        f.record(SpotFixture::spot(QStringLiteral("QA%1X").arg(i), QStringLiteral("14025"), time));
    }
    QCOMPARE(f.store.entryCount(), 100);
    QCOMPARE(f.store.entryCounter(), 100);
    {
        // The inner block ends the query before the store closes its connection. Index is quoted
        // because it is an SQL keyword.
        QSqlQuery q(f.store.database());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM Spots WHERE \"Index\" <= 50")));
    }
    f.store.closeSpotDatabase();
    f.store.openSpotdatabase(f.dbPath());
    QCOMPARE(f.store.entryCount(), 50);
    QCOMPARE(f.store.entryCounter(), 50);

    f.record(SpotFixture::spot(QStringLiteral("QA1NEW"), QStringLiteral("7010"), QStringLiteral("1340Z")));
    const QList<SpotRecord> all = f.entries();
    QCOMPARE(all.size(), 51);
    QCOMPARE(all.first().index(), 51); // the oldest kept entry
    QCOMPARE(all.last().index(), 51);  // and the new one
    QCOMPARE(all.last().text(SpotField::Callsign), QStringLiteral("QA1NEW"));
}

void TestSpotStore::originFlagField_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("field");
    // The three North American origins lose their hyphen; the other known origins are field names
    // already.
    QTest::newRow("NA-E") << "NA-E"
                          << "NAE";
    QTest::newRow("NA-M") << "NA-M"
                          << "NAM";
    QTest::newRow("NA-W") << "NA-W"
                          << "NAW";
    QTest::newRow("SA") << "SA"
                        << "SA";
    QTest::newRow("EU") << "EU"
                        << "EU";
    QTest::newRow("AF") << "AF"
                        << "AF";
    QTest::newRow("AS") << "AS"
                        << "AS";
    QTest::newRow("OC") << "OC"
                        << "OC";
    // Whatever is not an exact, case-sensitive match falls to UN, the empty text included.
    QTest::newRow("?") << "?"
                       << "UN";
    QTest::newRow("lower case") << "eu"
                                << "UN";
    QTest::newRow("unknown") << "XYZ"
                             << "UN";
    QTest::newRow("empty") << ""
                           << "UN";
}

void TestSpotStore::originFlagField()
{
    QFETCH(QString, origin);
    QFETCH(QString, field);
    QCOMPARE(SpotStore::originFlagField(origin), field);
}

void TestSpotStore::windowTexts()
{
    TempFolders folders;
    const QString path = folders.home() + QStringLiteral("/Spots.db");
    DatabaseButtonText create = spotDatabaseButtonText(path);
    QCOMPARE(create.caption, QStringLiteral("Create"));
    QCOMPARE(create.explanation, QStringLiteral("click to create a spot database at the specified pathname"));
    // One byte is no database, yet the caption changes to "Open": the choice depends on the file's
    // existence, not on its content.
    writeFile(path, "x");
    DatabaseButtonText open = spotDatabaseButtonText(path);
    QCOMPARE(open.caption, QStringLiteral("Open"));
    QCOMPARE(open.explanation, QStringLiteral("click to open the specified spot database"));
    QCOMPARE(spotDatabaseSizeCaption(1234567), QStringLiteral("Size Limit (current size: 1234567 entries)"));
}

// Two levels are at work: a pass encloses several changes, and each change is committed or rolled
// back by itself. Signals of committed changes are held until endPass(), and those of a
// rolled-back change are dropped.
void TestSpotStore::signalsWaitForCommit()
{
    SpotFixture f;
    QSignalSpy added(&f.store, &SpotStore::entryAdded);
    QVERIFY(f.store.beginPass());
    QVERIFY(f.store.beginChange());
    SpotRecord kept;
    kept.set(SpotField::Callsign, QStringLiteral("QA1AA"));
    QVERIFY(f.store.addEntry(kept));
    QVERIFY(f.store.commitChange());
    QVERIFY(f.store.beginChange());
    SpotRecord dropped;
    dropped.set(SpotField::Callsign, QStringLiteral("QA2BB"));
    QVERIFY(f.store.addEntry(dropped));
    // Undoes only the second change; the first, already committed within the same pass, has to
    // survive.
    f.store.rollbackChange();
    QCOMPARE(added.size(), 0); // nothing is durable before the pass commits
    QVERIFY(f.store.endPass());
    QCOMPARE(added.size(), 1);
    QCOMPARE(added[0][0].value<SpotRecord>().text(SpotField::Callsign), QStringLiteral("QA1AA"));
    QCOMPARE(f.store.entryCount(), 1);
    QCOMPARE(f.entries().size(), 1);
}

void TestSpotStore::valuesAreStoredAsTheirStoredForm_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("storedType");
    // The field travels as an int to match the column type declared above.
    const auto row = [](const char* name, SpotField f, const QVariant& v, const char* type) {
        QTest::newRow(name) << int(f) << v << QString::fromLatin1(type);
    };
    const QDateTime t(QDate(2004, 3, 5), QTime(14, 7, 9), Qt::UTC);
    row("callsign", SpotField::Callsign, QStringLiteral("QA1AA/P"), "text");
    row("notes beyond Latin-1", SpotField::Notes, QStringLiteral("Ωμέγα 日本 \U0001F4E1"), "text");
    // Paired with the next row: an empty text stays a text in the file, and only a missing value
    // becomes null.
    row("empty notes", SpotField::Notes, QStringLiteral(""), "text");
    row("null notes", SpotField::Notes, QVariant(), "null");
    row("frequency", SpotField::Frequency, 14025.123456789, "real");
    row("index", SpotField::Index, qint32(2147483647), "integer");
    row("index as a long", SpotField::Index, qint64(-5), "integer");
    row("time at UTC", SpotField::LastTime, t, "text");
    row("time with milliseconds", SpotField::LastTime, t.addMSecs(999), "text");
    row("time in the UTC zone", SpotField::FirstTime, QDateTime(t.date(), t.time(), QTimeZone::utc()),
        "text");
    // The same instant written as 16:07:09 at +02:00.
    row("time at another offset", SpotField::SpotTime, t.toOffsetFromUtc(7200), "text");
    row("time across a year's end", SpotField::LastTime,
        QDateTime(QDate(2004, 12, 31), QTime(23, 59, 59), Qt::UTC).toOffsetFromUtc(-3600), "text");
    // Years of three and five digits test the stored form where a year does not fill exactly four
    // places.
    row("three-digit year", SpotField::LastTime, QDateTime(QDate(999, 1, 2), QTime(3, 4, 5), Qt::UTC),
        "text");
    row("five-digit year", SpotField::LastTime, QDateTime(QDate(12345, 1, 2), QTime(3, 4), Qt::UTC), "text");
    // An invalid time is still stored as text, unlike the null value given for the notes.
    row("invalid time", SpotField::LastTime, QDateTime(), "text");
    row("the empty time", SpotField::LastTime, QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC), "text");
    row("time given as text", SpotField::LastTime, QStringLiteral("2004-03-05T14:07:09Z"), "text");
    // The field decides the stored type, not the variant: the integer 20 ends up as text.
    row("text given as a number", SpotField::Band, 20, "text");
}

// Takes each value along two ways into the file, a new entry and a change of an existing one, and
// compares both with toStored(). The value fetched afterwards must equal what fromStored() makes
// of the raw column.
void TestSpotStore::valuesAreStoredAsTheirStoredForm()
{
    // Whatever way a value takes to the file, the file holds the field's stored form of it
    // and a fetch gives back what reading that form gives.
    QFETCH(int, field);
    QFETCH(QVariant, value);
    QFETCH(QString, storedType);
    const auto f = static_cast<SpotField>(field);
    SpotFixture f1;
    SpotRecord record;
    record.set(SpotField::Callsign, QStringLiteral("QA1AA"));
    // Set after the callsign, so the row that tests Callsign replaces the default one.
    record.set(f, value);
    QVERIFY(f1.store.beginChange());
    // Also fills in the record's rowId, which the queries and the fetch below rely on.
    QVERIFY(f1.store.addEntry(record));
    QVERIFY(f1.store.commitChange());
    const QString name = QLatin1Char('"') + QLatin1String(spotFieldInfo(f).name) + QLatin1Char('"');
    QSqlQuery q(f1.store.database());
    QVERIFY(q.exec(
        QStringLiteral("SELECT %1, typeof(%1) FROM Spots WHERE rowid = %2").arg(name).arg(record.rowId)));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), storedType);
    // Reduces a null column to a plain invalid variant, so the comparison does not depend on the
    // type the driver attaches to a null.
    const auto storedForm = [&q] { return q.isNull(0) ? QVariant() : q.value(0); };
    QCOMPARE(storedForm(), spotschema::toStored(f, value));
    const QVariant read = spotschema::fromStored(f, storedForm());
    // Ends the read on the shared connection before the store changes the same table.
    q.finish();

    // The same through a change of that one field.
    SpotRecord changed = record;
    // Going through null and back makes the second update a real change of the field, so the value
    // is written again by the update path.
    changed.set(f, QVariant());
    QVERIFY(f1.store.beginChange());
    QVERIFY(f1.store.updateEntry(record, changed));
    QVERIFY(f1.store.commitChange());
    QVERIFY(f1.store.beginChange());
    QVERIFY(f1.store.updateEntry(changed, record));
    QVERIFY(f1.store.commitChange());
    QVERIFY(q.exec(QStringLiteral("SELECT %1 FROM Spots WHERE rowid = %2").arg(name).arg(record.rowId)));
    QVERIFY(q.next());
    QCOMPARE(storedForm(), spotschema::toStored(f, value));
    q.finish();

    const std::optional<SpotRecord> fetched = f1.store.fetch(record.rowId);
    QVERIFY(fetched);
    QCOMPARE(fetched->value(f), read);
    // Variants of different numeric types can compare equal, so the type is checked separately.
    QCOMPARE(fetched->value(f).typeId(), read.typeId());
    if (f != SpotField::Callsign)
        QCOMPARE(fetched->text(SpotField::Callsign), QStringLiteral("QA1AA"));
    // The minute worked out from the value in memory must agree with the one read from its stored
    // text, or an entry would be placed differently after a reload.
    if (f == SpotField::LastTime)
        QCOMPARE(spotschema::usableLastTimeMinute(value),
                 TimeWindowIndex::usableMinute(spotschema::toStored(f, value)));
}

void TestSpotStore::noticesCarryTheRecordsHandedOver()
{
    SpotFixture f;
    QList<SpotRecord> added;
    QList<std::pair<SpotRecord, SpotRecord>> changed;
    connect(&f.store, &SpotStore::entryAdded, this, [&](const SpotRecord& r) { added << r; });
    connect(&f.store, &SpotStore::entryChanged, this,
            [&](const SpotRecord& before, const SpotRecord& after) { changed << std::pair(before, after); });
    SpotRecord first;
    first.set(SpotField::Callsign, QStringLiteral("QA1AA"));
    first.set(SpotField::Frequency, 14025.0);
    // Copied before the first record is added, so it carries no rowid of its own.
    SpotRecord second = first;
    second.set(SpotField::Callsign, QStringLiteral("QA2BB"));

    QVERIFY(f.store.beginPass());
    QVERIFY(f.store.beginChange());
    QVERIFY(f.store.addEntry(first)); // kept by the caller, with its rowid
    QVERIFY(f.store.commitChange());
    QVERIFY(first.rowId > 0);
    QVERIFY(f.store.beginChange());
    SpotRecord handedOver = second;
    // Here the record is given up to the store, whereas the first one was passed as an lvalue; the
    // notice must be complete in both cases.
    QVERIFY(f.store.addEntry(std::move(handedOver)));
    QVERIFY(f.store.commitChange());
    SpotRecord moved = first;
    moved.set(SpotField::Frequency, 14026.5);
    QVERIFY(f.store.beginChange());
    // Both arguments are temporaries that are gone after this call, so the store has to hold their
    // contents itself until the pass ends.
    QVERIFY(f.store.updateEntry(SpotRecord(first), SpotRecord(moved)));
    QVERIFY(f.store.commitChange());
    QVERIFY(f.store.endPass());

    QCOMPARE(added.size(), 2);
    // Still shows 14025.0 although a later change in the same pass moved the entry to 14026.5: a
    // notice holds the record as it was when added.
    QCOMPARE(added[0], first);
    QCOMPARE(added[1].text(SpotField::Callsign), QStringLiteral("QA2BB"));
    // The rowid reaches the notice even though the caller no longer has the record; the second
    // insert follows the first directly, hence the plus one.
    QCOMPARE(added[1].rowId, first.rowId + 1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0].first, first);
    QCOMPARE(changed[0].second, moved);
    QCOMPARE(f.store.fetch(first.rowId)->frequency(), 14026.5);
    // Checks the notice against the file, so listeners can use the record they receive without
    // fetching it.
    QCOMPARE(*f.store.fetch(added[1].rowId), added[1]);
}

// Sets up a core application without a GUI, which is enough for the event loop the lock tests wait
// in.
QTEST_GUILESS_MAIN(TestSpotStore)
#include "tst_spotstore.moc"
