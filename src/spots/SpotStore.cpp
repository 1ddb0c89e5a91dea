/*
 * Opens, creates and upgrades the SQLite file of spots and carries writes from a caller's record
 * to a committed row and then to the views. A write needs an open change; it runs through a
 * prepared statement and leaves a notice, and the notices go out as signals once the outermost
 * transaction has committed. Counters are copied at the start of a pass or change, so a rollback
 * can put them back together with the rows. The search reads the same connection, bounded by the
 * time index, which learns new minutes when a change commits. The statements sit on the
 * connection's raw handle and have to go before it closes.
 */
#include "spots/SpotStore.h"

#include "common/ErrorLog.h"
#include "common/sqlite/SqliteStatement.h"
#include "spots/SpotSchema.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace tallyburn {

namespace {

// The procedure names given to the error log: this one for failed or waiting opens, the next one
// for failures of a drain pass.
const QString OpenProcedure = QStringLiteral("SpotDatabaseModule.OpenSpotdatabase");
const QString DrainProcedure = QStringLiteral("SpotDatabaseModule.DequeueSpots");

// By SpotStore::Control.
const char* const ControlStatements[] = {"BEGIN",
                                         "COMMIT",
                                         "ROLLBACK",
                                         "SAVEPOINT spot_request",
                                         "RELEASE spot_request",
                                         "ROLLBACK TO spot_request"};

// Busy waits block the user-interface thread: a file locked by another program is reported
// after a short wait instead of the driver's five seconds.
const QString ConnectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=200");

// Gives a connection name not used before in this process: the counter returns its old value, so
// the first names end in 1, 2, 3. Qt replaces an existing connection when a name is added twice,
// so reuse would pull a connection from under its users.
QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("tallyburn-spots-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// The driver hands the number over as text. Text that is not a number, the empty text included,
// gives -1, which isLockFailure() does not take for a lock.
int errorNumber(const QSqlError& error)
{
    bool ok = false;
    const int number = error.nativeErrorCode().toInt(&ok);
    return ok ? number : -1;
}

// SQLITE_BUSY and SQLITE_LOCKED, whatever their extended code: another connection holds a
// lock the open needs.
bool isLockFailure(int number)
{
    // The low byte of an extended code is its primary code: 261 & 0xFF = 5, so that one counts as
    // a lock too. A Result built without a number carries 0 and fails the test below, so it starts
    // no wait.
    const int primary = number & 0xFF;
    return number > 0 && (primary == 5 || primary == 6);
}

constexpr int LockRetryMs = 10000;

QString tooFewFields(int fields)
{
    return fields == 0
               ? QStringLiteral("the file holds no table Spots")
               : QStringLiteral("table Spots has %1 fields, too few to upgrade (19 needed)").arg(fields);
}

// The list of positions for an INSERT: placeholders(3) gives "?, ?, ?".
QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

} // namespace

// Every spot runs a search, a fetch, a write and two or three transaction statements, so
// they are prepared once and run on the engine directly.
struct SpotStore::Statements {
    // Borrowed from the Qt connection, not owned. It is good until that connection closes, so
    // releaseConnection() drops this struct first.
    sqlite3* handle = nullptr;
    SqliteStatement insert;
    SqliteStatement fetch;
    SqliteStatement candidates;
    // Indexed by the numeric value of SpotStore::Control, so the enum and ControlStatements must
    // keep the same order; a new entry goes into both.
    std::array<SqliteStatement, std::size(ControlStatements)> control;
    // Partial updates by the set of fields they write (one bit a field): an award update
    // writes the same few fields on thousands of entries.
    std::unordered_map<quint32, std::unique_ptr<SqliteStatement>> partialUpdates;
};

SpotStore::SpotStore(ErrorLog& log, QObject* parent) : QObject(parent), m_log(log)
{
    m_lockRetry.setObjectName(QStringLiteral("lockRetryTimer"));
    m_lockRetry.setInterval(LockRetryMs);
    // The timer repeats by default, so the tries go on until retryLockedOpen() or
    // stopWaitingForUnlock() stops it.
    connect(&m_lockRetry, &QTimer::timeout, this, &SpotStore::retryLockedOpen);
}

SpotStore::~SpotStore()
{
    // Goes straight to the release, without the aboutToClose() and entriesReset() that
    // closeSpotDatabase() sends.
    releaseConnection();
}

// The comparison is exact, case included: "NA-E" gives "NAE", "EU" gives "EU", while "eu" or an
// empty text falls through to "UN".
QString SpotStore::originFlagField(const QString& origin)
{
    static const QStringList sameName{QStringLiteral("SA"), QStringLiteral("EU"), QStringLiteral("AF"),
                                      QStringLiteral("AS"), QStringLiteral("OC")};
    if (origin == QLatin1String("NA-E"))
        return QStringLiteral("NAE");
    if (origin == QLatin1String("NA-M"))
        return QStringLiteral("NAM");
    if (origin == QLatin1String("NA-W"))
        return QStringLiteral("NAW");
    if (sameName.contains(origin))
        return origin;
    return QStringLiteral("UN");
}

// Folds a to z and nothing else, so accented letters, digits and "/" stay as they are: "ab1c/p"
// becomes "AB1C/P". findCombination() binds the result as its search key.
QString SpotStore::foldCallsign(const QString& callsign)
{
    const auto isLower = [](QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); };
    // Callsigns come in capitals almost always: those are shared, not copied.
    const auto first = std::find_if(callsign.cbegin(), callsign.cend(), isLower);
    if (first == callsign.cend())
        return callsign;
    QString folded = callsign;
    // The position of the first small letter is carried over as an offset, because the iterator
    // found above belongs to the original string and not to the copy. What lies before it needs no
    // second look.
    for (auto c = folded.begin() + (first - callsign.cbegin()); c != folded.end(); ++c)
        if (isLower(*c))
            *c = QChar(c->unicode() - 'a' + 'A');
    return folded;
}

QSqlDatabase SpotStore::database() const
{
    // The false keeps Qt from opening a closed connection as a side effect of looking it up.
    return QSqlDatabase::database(m_connectionName, false);
}

// Works on a temporary connection of its own, so a database that is open in this store is not
// disturbed. The new file is not opened here; whoever takes spotDatabaseCreated() learns the
// pathname.
bool SpotStore::createSpotDatabase(const QString& pathname)
{
    // Read before the driver can create the file. It decides both whether anything is built and
    // whether the cleanup below may delete: for a file that was there, ok stays false and the call
    // ends in the log line and false.
    const bool existed = QFileInfo::exists(pathname);
    bool ok = false;
    const QString name = nextConnectionName();
    if (!existed) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(pathname);
        db.setConnectOptions(ConnectOptions);
        if (db.open()) {
            QSqlQuery q(db);
            // The journal mode comes before BEGIN because SQLite cannot switch into WAL inside a
            // transaction. After the first failure, the ok && chain skips the remaining statements
            // and the COMMIT.
            ok = q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && q.exec(QStringLiteral("BEGIN"));
            for (const QString& statement : spotschema::createStatements())
                ok = ok && q.exec(statement);
            ok = ok && q.exec(QStringLiteral("COMMIT"));
            if (!ok)
                q.exec(QStringLiteral("ROLLBACK"));
        }
        db.close();
    }
    // Placed after the block so that the database object and its query are gone by now; Qt warns
    // about a connection still in use when one is removed while copies of it live.
    QSqlDatabase::removeDatabase(name);
    if (!ok) {
        if (!existed) {
            // Leave nothing half made behind that a later open would refuse.
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(pathname + QLatin1String(suffix));
        }
        m_log.logEvent(QStringLiteral("Unable to create spot database ") + pathname);
        return false;
    }
    Q_EMIT spotDatabaseCreated(pathname);
    return true;
}

// The common end of an open that is given up: the connection is released and the reason logged
// with the pathname in brackets. m_pathname keeps naming the file that was refused.
void SpotStore::failOpen(const Result& failure)
{
    const bool wasOpen = m_open;
    if (wasOpen)
        Q_EMIT aboutToClose();
    releaseConnection();
    m_open = false;
    m_log.logError(failure.number(), OpenProcedure,
                   failure.error() + QStringLiteral(" (") + m_pathname + QStringLiteral(")"));
    if (wasOpen)
        Q_EMIT entriesReset();
}

void SpotStore::openSpotdatabase(const QString& pathname)
{
    stopWaitingForUnlock();
    bool locked = false;
    // With logLocked true a lock is treated like any other failure, logged and given up, so the
    // value put into locked is not needed here.
    attemptOpen(pathname, true, &locked);
}

// The first try runs at once. If it meets a lock, attemptOpen() has released the connection
// without logging, and the single log line is written here; the later tries stay silent about the
// lock.
void SpotStore::openSpotdatabaseWhenUnlocked(const QString& pathname)
{
    stopWaitingForUnlock();
    bool locked = false;
    const Result opened = attemptOpen(pathname, false, &locked);
    if (!locked)
        return;
    m_log.logError(opened.number(), OpenProcedure,
                   QStringLiteral("another program holds the spot database locked (%1); it is tried again "
                                  "every %2 seconds, and the spots wait until it opens (%3)")
                       .arg(opened.error())
                       .arg(m_lockRetry.interval() / 1000.0)
                       .arg(pathname));
    m_waitStarted = QDateTime::currentDateTimeUtc();
    // Started before the signal, so a slot that asks isWaitingForUnlock() already gets true.
    m_lockRetry.start();
    Q_EMIT waitingForUnlockChanged(true);
}

void SpotStore::retryLockedOpen()
{
    bool locked = false;
    // m_pathname still names the waiting file, since releaseConnection() leaves it alone. A try
    // that meets the lock again returns below with the timer running.
    const Result opened = attemptOpen(m_pathname, false, &locked);
    if (locked)
        return;
    m_lockRetry.stop();
    // Both tests are needed: when the file has disappeared meanwhile, attemptOpen() reports
    // success without opening anything. The wait then ends without the event.
    if (opened && m_open)
        m_log.logEvent(QStringLiteral("The spot database %1 opened after a wait of %2 seconds")
                           .arg(m_pathname)
                           .arg(m_waitStarted.secsTo(QDateTime::currentDateTimeUtc())));
    Q_EMIT waitingForUnlockChanged(false);
}

void SpotStore::stopWaitingForUnlock()
{
    // No signal goes out when nothing was waiting, so callers can use this freely before an open
    // or a close.
    if (!m_lockRetry.isActive())
        return;
    m_lockRetry.stop();
    Q_EMIT waitingForUnlockChanged(false);
}

SpotStore::Result SpotStore::attemptOpen(const QString& pathname, bool logLocked, bool* locked)
{
    *locked = false;
    // SQLite would create an empty file for an unknown pathname, so a missing one is turned away
    // first. This comes before the close below, which means that a database already open stays
    // open.
    if (!QFileInfo::exists(pathname))
        return Result();
    // The current database is closed before the new one is tried, and it is not reopened if the
    // new one fails.
    if (m_open)
        closeSpotDatabase();
    releaseConnection();
    m_pathname = pathname;
    m_connectionName = nextConnectionName();
    // Every query of the attempt is gone before a failure releases the connection.
    if (const Result prepared = prepareOpen(pathname); !prepared) {
        *locked = isLockFailure(prepared.number());
        // A lock that the caller is going to wait for is released quietly; any other failure goes
        // through failOpen(), which also logs it.
        if (*locked && !logLocked)
            releaseConnection();
        else
            failOpen(prepared);
        return prepared;
    }
    // The row count is 64 bits wide and the counter 32. A count of 3,000,000,000 is held at
    // 2,147,483,647, and nextEntryIndex() then gives nothing.
    m_entryCounter = static_cast<qint32>(std::min<qint64>(m_entryCount, std::numeric_limits<qint32>::max()));
    // Set before the signals, so slots that fetch entries in answer to them find the database
    // open.
    m_open = true;
    Q_EMIT entriesReset();
    Q_EMIT entryCountChanged(m_entryCount);
    return Result();
}

// Runs the checks from the least to the most intrusive: read the table's shape, try a write,
// switch the journal, add fields and indexes, then prepare and count. On failure it leaves the
// connection registered under m_connectionName, and attemptOpen() releases it.
SpotStore::Result SpotStore::prepareOpen(const QString& pathname)
{
    const auto problem = [](const QString& description, const QSqlError& error) {
        return Result::failure(description + error.text(), errorNumber(error));
    };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(pathname);
        db.setConnectOptions(ConnectOptions);
        if (!db.open())
            return problem(QStringLiteral("cannot open the file: "), db.lastError());
        // Look before changing anything: a file that is not ours is left exactly as it was.
        QSqlQuery q(db);
        // SQLite reads a file lazily, so open() can succeed on something that is not a database.
        // This is the first statement that has to read it.
        if (!q.exec(QStringLiteral("PRAGMA table_info(Spots)")))
            return problem(QStringLiteral("not a usable spot database: "), q.lastError());
        int fields = 0;
        while (q.next())
            ++fields;
        // Ends the read before BEGIN IMMEDIATE, so the write test does not start with a statement
        // still active.
        q.finish();
        if (fields < static_cast<int>(SpotField::UN))
            return Result::failure(tooFewFields(fields));
        // A file that reads but cannot be written (read-only, or locked by another program)
        // would lose every spot: find out now with a write that is rolled back.
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return problem(QStringLiteral("the spot database cannot be written: "), q.lastError());
        // BEGIN IMMEDIATE has taken the write lock; the insert also checks that table Spots
        // accepts a row. The ROLLBACK that follows in both outcomes takes the row away again.
        if (!q.exec(QStringLiteral("INSERT INTO Spots DEFAULT VALUES"))) {
            // Copied first, because the ROLLBACK run on the same query replaces its last error.
            const QSqlError error = q.lastError();
            q.exec(QStringLiteral("ROLLBACK"));
            return problem(QStringLiteral("the spot database cannot be written: "), error);
        }
        q.exec(QStringLiteral("ROLLBACK"));
        if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
            return problem(QStringLiteral("cannot switch to the WAL journal: "), q.lastError());
        const QString mode = q.next() ? q.value(0).toString() : QString();
        q.finish();
        if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            return Result::failure(
                QStringLiteral("the spot database cannot use the WAL journal (mode %1)").arg(mode));
    }
    if (const Result upgraded = upgradeSpotTable(); !upgraded)
        return upgraded;

    QSqlDatabase db = database();
    QSqlQuery q(db);
    // Older files may lack the indexes the combination search and the views rely on.
    // DXCCPrefix came later, for the award updates; building it once on a large older file
    // takes a moment at that open.
    for (const QString& statement : spotschema::indexStatements())
        if (!q.exec(statement))
            return problem(QStringLiteral("cannot index table Spots: "), q.lastError());
    // The recorder and the grid touch the newest pages and the two indexes all the time; a
    // page cache of 64 MiB (a bound, not a reservation) keeps a database of millions of
    // entries as quick to record into as a small one.
    q.exec(QStringLiteral("PRAGMA cache_size=-65536"));
    m_statements = std::make_unique<Statements>();
    // The prepared statements bypass QSqlQuery but run on this same connection, so they share its
    // transactions with the Qt queries of the time index and the counts.
    m_statements->handle = sqliteHandleOf(db);
    const QString columns = spotschema::columnList();
    // Puts rowid in column 0 with the fields behind it, in the order of columnList(); the insert
    // below names its columns from the same list.
    const QString selectColumns = QStringLiteral("SELECT rowid, ") + columns + QStringLiteral(" FROM Spots ");
    const auto prepare = [this](SqliteStatement& statement, const QString& sql) {
        if (statement.prepare(m_statements->handle, sql))
            return Result();
        return Result::failure(QStringLiteral("cannot prepare the statements: ") + statement.lastError());
    };
    Result prepared = prepare(
        m_statements->insert,
        QStringLiteral("INSERT INTO Spots (%1) VALUES (%2)").arg(columns, placeholders(SpotFieldCount)));
    if (prepared)
        prepared = prepare(m_statements->fetch, selectColumns + QStringLiteral("WHERE rowid = ?"));
    if (prepared)
        prepared =
            prepare(m_statements->candidates, QStringLiteral("SELECT rowid, DXCCPrefix, Frequency, LastTime"
                                                             " FROM Spots WHERE Callsign = ? AND rowid > ?"
                                                             " ORDER BY rowid DESC"));
    // The loop condition carries the result along: the first statement that fails to prepare stops
    // the loop, and its text is what gets returned.
    for (size_t i = 0; prepared && i < m_statements->control.size(); ++i)
        prepared = prepare(m_statements->control[i], QString::fromLatin1(ControlStatements[i]));
    if (!prepared)
        return prepared;
    if (!m_timeIndex.attach(db))
        return Result::failure(QStringLiteral("cannot prepare the time window queries: ")
                               + m_timeIndex.lastError());
    if (const Result counted = recount(); !counted)
        return Result::failure(QStringLiteral("cannot count the entries: ") + counted.error());
    return Result();
}

// Changes m_entryCount on success and leaves the old value on failure. The entry counter is a
// separate number and is not touched here; attemptOpen() sets it.
SpotStore::Result SpotStore::recount()
{
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SELECT count(*) FROM Spots")) || !q.next())
        return Result::failure(q.lastError().text());
    m_entryCount = q.value(0).toLongLong();
    return Result();
}

SpotStore::Result SpotStore::upgradeSpotTable()
{
    QSqlDatabase db = database();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(Spots)")))
        return Result::failure(QStringLiteral("cannot read table Spots: ") + q.lastError().text());
    // The number of columns doubles as the index of the first missing field. This relies on the
    // table having its columns in SpotField order, with new fields added at the end.
    int fields = 0;
    while (q.next())
        ++fields;
    q.finish();
    // A table with more fields than this program knows also passes.
    if (fields >= SpotFieldCount)
        return Result();
    if (fields < static_cast<int>(SpotField::UN))
        return Result::failure(tooFewFields(fields));
    // All added fields or none: a half-upgraded table would be refused at the next open.
    bool ok = q.exec(QStringLiteral("BEGIN"));
    // A table with 20 columns starts at the field numbered 20 and gets the rest one ALTER at a
    // time; the first failure ends the loop through ok.
    for (int i = fields; ok && i < SpotFieldCount; ++i)
        ok = q.exec(QStringLiteral("ALTER TABLE Spots ADD COLUMN ")
                    + spotschema::columnDefinition(static_cast<SpotField>(i)));
    ok = ok && q.exec(QStringLiteral("COMMIT"));
    if (ok)
        return Result();
    // Taken before the ROLLBACK, which would put its own outcome in place of the error.
    const Result failed =
        Result::failure(QStringLiteral("cannot upgrade table Spots: ") + q.lastError().text());
    q.exec(QStringLiteral("ROLLBACK"));
    return failed;
}

// Takes down what hangs on the connection, users first: time index, prepared statements, then the
// connection itself. The flags are cleared without a ROLLBACK, because SQLite drops an unfinished
// transaction when the connection closes. A second call finds no name and stops early.
void SpotStore::releaseConnection()
{
    m_timeIndex.detach();
    m_statements.reset();
    m_inPass = m_inChange = m_inMaintenance = false;
    m_notices.clear();
    m_noticesAtChange = 0;
    m_changeTimes.clear();
    if (m_connectionName.isEmpty())
        return;
    {
        // The block ends the local copy of the connection before removeDatabase(), which expects
        // that none is left.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
}

void SpotStore::closeSpotDatabase()
{
    stopWaitingForUnlock();
    const bool wasOpen = m_open;
    // Sent while the connection still works, so readers can finish their queries. entriesReset()
    // follows after the release, when a fetch is answered with "no spot database is open".
    if (wasOpen)
        Q_EMIT aboutToClose();
    m_open = false;
    releaseConnection();
    if (wasOpen)
        Q_EMIT entriesReset();
}

std::optional<SpotRecord> SpotStore::fetch(qint64 rowId, QString* error)
{
    if (!m_open) {
        if (error)
            *error = QStringLiteral("no spot database is open");
        return std::nullopt;
    }
    SqliteStatement& q = m_statements->fetch;
    // SQLite refuses new bindings on a statement that is still stepping, so the reset comes before
    // the bind.
    q.reset();
    q.bindInt64(1, rowId);
    std::optional<SpotRecord> record;
    if (q.next())
        record = spotschema::recordFromStatement(q);
    // next() returns false both for no row and for an error; failed() tells them apart, so the
    // caller learns whether the entry is missing or could not be read.
    if (q.failed()) {
        if (error)
            *error = q.lastError();
        record.reset();
    } else if (!record && error) {
        *error = QStringLiteral("entry %1 does not exist").arg(rowId);
    }
    // A SELECT left unfinished would keep its read snapshot open, which holds back WAL
    // checkpoints.
    q.reset();
    return record;
}

// With the counter at 41 this returns 42 and stores it. At the top value it returns nothing and
// the counter stays put. Rolling back the surrounding change or pass gives the number back.
std::optional<qint32> SpotStore::nextEntryIndex()
{
    if (m_entryCounter == std::numeric_limits<qint32>::max())
        return std::nullopt;
    return ++m_entryCounter;
}

// Needs prepared statements, so callers first check that the database is open or that a pass or
// change is.
SpotStore::Result SpotStore::run(Control control)
{
    SqliteStatement& statement = m_statements->control[size_t(control)];
    if (statement.runOnce())
        return Result();
    return Result::failure(statement.lastError());
}

SpotStore::Result SpotStore::beginPass()
{
    if (!m_open)
        return Result::failure(QStringLiteral("no spot database is open"));
    // A maintenance action counts as a change here, so it keeps a pass from starting as well.
    if (m_inPass || m_inChange)
        return Result::failure(QStringLiteral("a pass or a change is already open"));
    if (const Result begun = run(Control::Begin); !begun)
        return begun;
    m_inPass = true;
    // The state that endPass() returns to when the commit fails, and recoverLostTransaction() when
    // the engine drops the transaction.
    m_counterAtPass = m_entryCounter;
    m_countAtPass = m_entryCount;
    m_notices.clear();
    return Result();
}

SpotStore::Result SpotStore::endPass()
{
    if (!m_inPass)
        return Result::failure(QStringLiteral("no pass is open"));
    // A change still open is undone, so the commit takes in just the finished ones. This has to
    // happen while m_inPass is still true, because recoverLostTransaction() reads it.
    if (m_inChange)
        rollbackChange();
    // Cleared before the notices go out, so a slot that takes one can begin a pass or change of
    // its own.
    m_inPass = false;
    const Result committed = run(Control::Commit);
    if (committed) {
        publishAll(m_notices);
        return committed;
    }
    // Nothing of the pass is stored: forget what the views and summaries were told to expect.
    run(Control::Rollback);
    m_notices.clear();
    m_entryCounter = m_counterAtPass;
    m_entryCount = m_countAtPass;
    // Changes released into the pass have already put their minutes into the time index; those
    // rows are gone now, so the summaries cannot be kept.
    m_timeIndex.invalidate();
    m_log.logError(0, DrainProcedure,
                   QStringLiteral("the recorded spots could not be saved: ") + committed.error());
    Q_EMIT entriesReset();
    Q_EMIT entryCountChanged(m_entryCount);
    return committed;
}

SpotStore::Result SpotStore::beginChange()
{
    if (!m_open)
        return Result::failure(QStringLiteral("no spot database is open"));
    if (m_inChange)
        return Result::failure(m_inMaintenance ? QStringLiteral("a maintenance action is in progress")
                                               : QStringLiteral("another change is in progress"));
    // Inside a pass a savepoint is enough; outside one the change needs its own BEGIN.
    // m_changeIsTransaction remembers which it was, so that commit and rollback use the matching
    // statement.
    if (const Result begun = m_inPass ? run(Control::Savepoint) : run(Control::Begin); !begun)
        return begun;
    m_inChange = true;
    m_changeIsTransaction = !m_inPass;
    // Rolling back returns to this point and not to the start of the pass: if a pass began at 100
    // entries and its first change added one, a failing second change goes back to 101.
    m_counterAtChange = m_entryCounter;
    m_countAtChange = m_entryCount;
    // The change's notices follow those of the pass's earlier changes.
    m_noticesAtChange = m_notices.size();
    m_changeTimes.clear();
    return Result();
}

SpotStore::Result SpotStore::commitChange()
{
    if (!m_inChange)
        return Result::failure(QStringLiteral("no change is open"));
    const Result committed = m_changeIsTransaction ? run(Control::Commit) : run(Control::Release);
    // m_inChange is still true here, which rollbackChange() needs in order to do anything.
    if (!committed) {
        rollbackChange();
        return committed;
    }
    m_inChange = false;
    // The minutes reach the time index only now, so a change that is rolled back leaves no trace
    // in it. Within a pass this happens at the release, and the search for the next spot can
    // already count on them.
    for (const auto& [rowId, minute] : m_changeTimes)
        m_timeIndex.noteWrittenMinute(rowId, minute);
    m_changeTimes.clear();
    // Inside a pass the notices stay for the pass's commit.
    if (m_changeIsTransaction)
        publishAll(m_notices);
    return Result();
}

void SpotStore::recoverLostTransaction()
{
    // The engine ends a transaction by itself on some failed writes (a full disk, an I/O
    // error): everything since its BEGIN is gone, and what ran next would commit on its own,
    // statement by statement, behind the counters' back. So the counters go back to where
    // that transaction began and a new one takes its place, with the change's savepoint
    // again: the rest of the pass or change is grouped, counted and rolled back as before.
    if (!m_statements || (!m_inPass && !m_inChange) || sqliteInTransaction(m_statements->handle))
        return;
    m_changeTimes.clear();
    // Tells whether earlier changes of the pass went down with the transaction. The loss of the
    // current change needs no line here, since its own write returns the failure.
    if (m_inPass) {
        // Each change released into the pass left its notices before the current one's.
        const bool lost = m_inChange ? m_noticesAtChange > 0 : !m_notices.empty();
        // The change's starting point moves back as well. For a pass begun at 100 entries that had
        // reached 103, both values become 100, and the rollbackChange() that follows lands on 100
        // and not on 103.
        m_entryCounter = m_counterAtChange = m_counterAtPass;
        m_entryCount = m_countAtChange = m_countAtPass;
        m_notices.clear();
        m_noticesAtChange = 0;
        m_timeIndex.invalidate();
        run(Control::Begin);
        if (m_inChange)
            run(Control::Savepoint);
        if (lost)
            m_log.logError(0, DrainProcedure,
                           QStringLiteral("the database engine ended the transaction of this pass; the spots "
                                          "recorded before in the pass are not stored"));
        return;
    }
    // A change outside a pass: the lost transaction was its own, so its starting values are the
    // right ones and no earlier notices exist to keep.
    m_notices.clear();
    m_noticesAtChange = 0;
    m_entryCounter = m_counterAtChange;
    m_entryCount = m_countAtChange;
    run(Control::Begin);
}

void SpotStore::rollbackChange()
{
    if (!m_inChange)
        return;
    // Comes first so that the statements below find a transaction, and inside a pass a savepoint,
    // to act on even if the engine has ended the old one.
    recoverLostTransaction();
    // What fails here has nothing to add: the failure that led to the rollback is already
    // in the caller's hands, and a transaction the engine ended by itself is simply gone.
    if (m_changeIsTransaction) {
        run(Control::Rollback);
    } else {
        // ROLLBACK TO undoes the work but leaves the savepoint on the stack. The RELEASE removes
        // it, so that savepoints of the same name do not pile up during the pass.
        run(Control::RollbackToSavepoint);
        run(Control::Release);
    }
    m_inChange = false;
    m_entryCounter = m_counterAtChange;
    m_entryCount = m_countAtChange;
    // Cuts off this change's notices and keeps the earlier ones: with 5 in the list and 3 at its
    // start, 3 remain. The minimum keeps resize() from adding blank notices.
    m_notices.resize(std::min(m_notices.size(), m_noticesAtChange));
    m_changeTimes.clear();
}

SpotStore::Result SpotStore::beginMaintenance()
{
    // Refusing a running pass also guarantees that the change begun below is a transaction of its
    // own, so its commit publishes at once.
    if (m_inPass)
        return Result::failure(QStringLiteral("spots are being recorded"));
    if (const Result begun = beginChange(); !begun)
        return begun;
    m_inMaintenance = true;
    return Result();
}

SpotStore::Result SpotStore::commitMaintenance()
{
    if (!m_inMaintenance)
        return Result::failure(QStringLiteral("no maintenance action is open"));
    // Cleared before the commit publishes its notices: whoever reacts to them may record.
    m_inMaintenance = false;
    // A commit that fails is rolled back in there, with the maintenance flag already cleared.
    return commitChange();
}

// Does nothing unless a maintenance action is open, so an ordinary change cannot be undone through
// it.
void SpotStore::rollbackMaintenance()
{
    if (!m_inMaintenance)
        return;
    m_inMaintenance = false;
    rollbackChange();
}

void SpotStore::publishAll(std::vector<Notice>& notices)
{
    // Whoever takes a notice may record, which starts a list of its own meanwhile.
    std::vector<Notice> now;
    // The list is emptied before the first signal, so notices added by a slot go to a fresh list
    // and not into the one being walked.
    now.swap(notices);
    // A pass that stored nothing sends neither of the two framing signals.
    if (now.empty())
        return;
    Q_EMIT noticesAboutToBePublished();
    for (const Notice& n : now) {
        if (n.changed) {
            Q_EMIT entryChanged(n.before, n.after);
        } else {
            Q_EMIT entryAdded(n.after);
            Q_EMIT entryCountChanged(n.count);
        }
    }
    Q_EMIT noticesPublished();
    // The room of a whole pass's notices is kept for the next pass.
    now.clear();
    // clear() keeps the memory, and the swap hands it back. If a slot has put notices into the
    // list meanwhile, the list is left alone.
    if (notices.empty() && notices.capacity() < now.capacity())
        notices.swap(now);
}

// Collects rowid and minute for commitChange(). A time that cannot be used is noted too, as an
// empty value.
void SpotStore::noteChangedTime(const SpotRecord& record)
{
    m_changeTimes.emplace_back(record.rowId,
                               spotschema::usableLastTimeMinute(record.value(SpotField::LastTime)));
}

SpotStore::Result SpotStore::insertEntry(SpotRecord& record)
{
    if (!m_inChange)
        return Result::failure(QStringLiteral("entry added outside a change"));
    SqliteStatement& q = m_statements->insert;
    q.reset();
    // The reset left every position null: a field never written needs no binding.
    for (int i = 0; i < SpotFieldCount; ++i)
        if (!record.values[size_t(i)].isNull())
            spotschema::bindField(q, i + 1, static_cast<SpotField>(i), record.values[size_t(i)]);
    // failed() catches a binding that went wrong before the statement runs. The error text is
    // copied first, because the recovery runs statements of its own.
    if (q.failed() || !q.run()) {
        const Result failed = Result::failure(q.lastError());
        q.reset();
        recoverLostTransaction();
        return failed;
    }
    // Written into the caller's record. A later rollback does not clear it, so after one the
    // number no longer stands for a stored row.
    record.rowId = q.lastInsertRowId();
    q.reset();
    ++m_entryCount;
    noteChangedTime(record);
    return Result();
}

SpotStore::Result SpotStore::addEntry(SpotRecord& record)
{
    if (const Result inserted = insertEntry(record); !inserted)
        return inserted;
    Notice& notice = m_notices.emplace_back();
    notice.after = record;
    // The total right after this entry: two entries added at 100 carry 101 and 102, so the count
    // signals climb step by step when they are sent.
    notice.count = m_entryCount;
    return Result();
}

SpotStore::Result SpotStore::addEntry(SpotRecord&& record)
{
    if (const Result inserted = insertEntry(record); !inserted)
        return inserted;
    Notice& notice = m_notices.emplace_back();
    // insertEntry() has already filled in the rowId, so the moved record is complete. The caller's
    // object is not to be read after this.
    notice.after = std::move(record);
    notice.count = m_entryCount;
    return Result();
}

SpotStore::Result SpotStore::updateEntry(const SpotRecord& before, const SpotRecord& after)
{
    return updateEntry(SpotRecord(before), SpotRecord(after));
}

// Differs from updateEntryFields() in that the time index hears of the entry's minute even when
// LastTime is unchanged, and even when no field had to be written.
SpotStore::Result SpotStore::updateEntry(SpotRecord&& before, SpotRecord&& after)
{
    // Only the fields that differ are written: an indexed field that did not change costs no
    // index work, and a stored value this program cannot read is not overwritten with null.
    const bool sameLastTime = before.value(SpotField::LastTime) == after.value(SpotField::LastTime);
    // rowId and minute are taken out now, because both records are moved from in the call below.
    const qint64 rowId = after.rowId;
    const std::optional<qint64> minute =
        sameLastTime ? spotschema::usableLastTimeMinute(after.value(SpotField::LastTime)) : std::nullopt;
    if (const Result updated = updateEntryFields(std::move(before), std::move(after)); !updated)
        return updated;
    // When LastTime did change, updateEntryFields() has already noted the new minute.
    if (sameLastTime)
        m_changeTimes.emplace_back(rowId, minute);
    return Result();
}

SpotStore::Result SpotStore::updateEntryFields(const SpotRecord& before, const SpotRecord& after)
{
    return updateEntryFields(SpotRecord(before), SpotRecord(after));
}

SpotStore::Result SpotStore::updateEntryFields(SpotRecord&& before, SpotRecord&& after)
{
    if (!m_inChange)
        return Result::failure(QStringLiteral("entry changed outside a change"));
    // One bit for each differing field: if fields 2 and 5 differ, the mask is 4 + 32 = 36. The 32
    // bits limit SpotFieldCount to 32.
    quint32 fields = 0;
    for (int i = 0; i < SpotFieldCount; ++i)
        if (before.values[size_t(i)] != after.values[size_t(i)])
            fields |= 1u << i;
    if (fields == 0)
        return Result();
    // The mask is the cache key, so a second update of the same fields reuses the statement. The
    // lookup creates an empty slot for a new mask, which is why a failed prepare erases it again.
    std::unique_ptr<SqliteStatement>& statement = m_statements->partialUpdates[fields];
    if (!statement) {
        QStringList sets;
        // Goes through the fields in rising order, as the binding loop below does; the two must
        // agree, since the values are matched by position alone.
        for (int i = 0; i < SpotFieldCount; ++i)
            if (fields & (1u << i))
                sets << QStringLiteral("\"%1\" = ?").arg(QLatin1String(spotFields()[size_t(i)].name));
        auto prepared = std::make_unique<SqliteStatement>();
        if (!prepared->prepare(
                m_statements->handle,
                QStringLiteral("UPDATE Spots SET %1 WHERE rowid = ?").arg(sets.join(QStringLiteral(", "))))) {
            const Result failed = Result::failure(prepared->lastError());
            m_statements->partialUpdates.erase(fields);
            return failed;
        }
        statement = std::move(prepared);
    }
    SqliteStatement& q = *statement;
    q.reset();
    int position = 1;
    for (int i = 0; i < SpotFieldCount; ++i)
        if (fields & (1u << i))
            spotschema::bindField(q, position++, static_cast<SpotField>(i), after.values[size_t(i)]);
    // position now stands one past the last field, at the WHERE clause: with mask 36 the fields
    // take 1 and 2, and the rowid takes 3.
    q.bindInt64(position, after.rowId);
    if (q.failed() || !q.run()) {
        const Result failed = Result::failure(q.lastError());
        q.reset();
        recoverLostTransaction();
        return failed;
    }
    const qint64 affected = q.changes();
    q.reset();
    // An UPDATE that matches no row is not an error for SQLite, so a deleted entry shows up as 0
    // changed rows. No notice is left in that case.
    if (affected != 1)
        return Result::failure(QStringLiteral("entry %1 no longer exists").arg(after.rowId));
    if (fields & (1u << int(SpotField::LastTime)))
        noteChangedTime(after);
    Notice& notice = m_notices.emplace_back();
    notice.changed = true;
    notice.before = std::move(before);
    notice.after = std::move(after);
    return Result();
}

// Walks the entries of one callsign from the newest down to the time index's stop row. For a spot
// at 14025 with limit 1, an entry at 14030 differs by 5 and is passed over, though its prefix is
// remembered; an older one at 14025.5 differs by 0.5 and wins, and its prefix replaces the first.
std::optional<CombinationMatch> SpotStore::findCombination(const QString& callsign, const QDateTime& t,
                                                           qint64 timeLimitMinutes,
                                                           std::optional<double> frequency,
                                                           double frequencyLimit, QString* error)
{
    const auto fail = [error](const QString& description) {
        if (error)
            *error = description;
        return std::nullopt;
    };
    if (!m_open)
        return fail(QStringLiteral("no spot database is open"));
    const auto stop = m_timeIndex.stopRowId(t, timeLimitMinutes);
    if (!stop)
        return fail(m_timeIndex.lastError());
    SqliteStatement& q = m_statements->candidates;
    q.reset();
    q.bindText(1, foldCallsign(callsign));
    q.bindInt64(2, *stop);
    CombinationMatch result;
    // 0 stands for no match; it is tested after the loop.
    qint64 matched = 0;
    while (q.next()) {
        // Entries after the stop point with a usable LastTime are inside the window by
        // construction; the others are the ones the walk skips.
        int size = 0;
        // Points into the statement's current row, so it has to be used before the next step. A
        // value that is not text is passed on as null.
        const char* lastTime = q.isText(3) ? q.utf8(3, &size) : nullptr;
        if (!TimeWindowIndex::usableMinute(lastTime, size))
            continue;
        using Stored = SqliteStatement::StoredType;
        const Stored prefixType = q.columnType(1);
        // Overwritten at each entry examined, before the frequency is looked at, so an entry that
        // fails the frequency test still leaves its prefix.
        result.rememberedPrefix = prefixType == Stored::Null   ? QString()
                                  : prefixType == Stored::Text ? q.text(1)
                                                               : q.value(1).toString();
        if (!frequency)
            break;
        const Stored frequencyType = q.columnType(2);
        if (frequencyType == Stored::Null)
            continue;
        const double stored = frequencyType == Stored::Float || frequencyType == Stored::Integer
                                  ? q.real(2)
                                  : q.value(2).toDouble();
        // The limit itself still matches: with limit 1, a difference of exactly 1 is accepted.
        if (std::abs(*frequency - stored) <= frequencyLimit) {
            matched = q.int64(0);
            break;
        }
    }
    if (q.failed()) {
        const QString description = q.lastError();
        q.reset();
        return fail(description);
    }
    // Ends the walk before the full record is read. The walk takes four columns, and the whole row
    // is loaded only for the entry that won.
    q.reset();
    if (matched != 0) {
        result.entry = fetch(matched, error);
        if (!result.entry)
            return std::nullopt;
    }
    return result;
}

// Follows the deletion and sends no notice per entry; the views get a reset and the new count. The
// entry counter is left as it is, so new Index values carry on from there.
void SpotStore::entriesDeleted()
{
    if (!m_open)
        return;
    m_timeIndex.invalidate();
    recount();
    Q_EMIT entriesReset();
    Q_EMIT entryCountChanged(m_entryCount);
}

} // namespace tallyburn
