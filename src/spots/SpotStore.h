#pragma once

#include "spots/SpotRecord.h"
#include "spots/TimeWindowIndex.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tallyburn {

class ErrorLog;

// What the combination search found for one spot.
struct CombinationMatch {
    std::optional<SpotRecord> entry; // the entry to combine with, when there is one
    QString rememberedPrefix;        // DXCCPrefix of the last same-callsign entry examined
};

// The spot database: one SQLite file (WAL journal) with table Spots, reached through one
// named connection. It owns the entry counter and the time-window summaries of the
// combination search, and tells the display model about every change that is durably
// committed, never about one that could still be rolled back.
//
// Writes are grouped: beginPass()/endPass() make one transaction (one queue drain), and
// each beginChange()/commitChange() inside it is a savepoint, so one failing request rolls
// back alone. A change outside a pass is its own transaction.
class SpotStore : public QObject {
    Q_OBJECT
public:
    // What a write reports: success, or the failure in the words of the statement that
    // failed, taken as it failed. A failed write is followed by a rollback, which runs
    // statements of its own: a "last error" read after it would describe those instead.
    class Result {
    public:
        Result() = default;
        static Result failure(QString error, int number = 0)
        {
            Result result;
            result.m_failed = true;
            result.m_error = std::move(error);
            result.m_number = number;
            return result;
        }
        explicit operator bool() const { return !m_failed; }
        const QString& error() const { return m_error; }
        // The engine's error number where one is known, else 0.
        int number() const { return m_number; }

    private:
        bool m_failed = false;
        QString m_error;
        int m_number = 0;
    };

    explicit SpotStore(ErrorLog& log, QObject* parent = nullptr);
    ~SpotStore() override;

    // A new, empty database with table Spots and its two indexes. An existing file is never
    // touched. On failure logs "Unable to create spot database <pathname>" and returns false.
    bool createSpotDatabase(const QString& pathname);
    // Opens the file (no file: nothing happens), upgrades its table and sets the entry
    // counter to the number of entries. A file that is not a spot database, is locked or
    // cannot be written is not opened; the reason goes to the error log.
    void openSpotdatabase(const QString& pathname);
    // The open of start-up. A file that another program holds locked is not given up: the
    // open is tried again every lock-retry interval (10 s) until the lock goes, and while it
    // waits isWaitingForUnlock() is true and recording waits with it (SpotRecorder::canDrain),
    // so the queue holds its spots and the sources are held back. The wait is logged once,
    // its end as an event. Any other outcome is that of openSpotdatabase(); closing or
    // opening the database ends the wait.
    void openSpotdatabaseWhenUnlocked(const QString& pathname);
    bool isWaitingForUnlock() const { return m_lockRetry.isActive(); }
    void setLockRetryInterval(int ms) { m_lockRetry.setInterval(ms); }
    // Appends the missing fields 19 to 29 to an older table; fails when the table has fewer
    // than 19 fields or cannot be changed (the open that calls it logs why).
    Result upgradeSpotTable();
    void closeSpotDatabase();
    bool isSpotDatabaseOpen() const { return m_open; }

    QString pathname() const { return m_pathname; }
    QString connectionName() const { return m_connectionName; }
    // The open connection, for the display model's read queries (same thread only).
    QSqlDatabase database() const;

    qint64 entryCount() const { return m_entryCount; }
    // Nothing when the entry does not exist or cannot be read; `error`, when given, then
    // says which.
    std::optional<SpotRecord> fetch(qint64 rowId, QString* error = nullptr);

    // The field that records a report from a spotter of this origin area: "NAE" for "NA-E",
    // ... and "UN" for "?" and anything unknown.
    static QString originFlagField(const QString& origin);

    // The entry counter: set from the entry count at every open. nextEntryIndex() advances
    // it and gives the Index of a new entry, or nullopt when it would pass 2,147,483,647.
    qint32 entryCounter() const { return m_entryCounter; }
    std::optional<qint32> nextEntryIndex();
    // For maintenance and tests that need a counter far from the entry count.
    void setEntryCounter(qint32 value) { m_entryCounter = value; }

    Result beginPass();
    // A commit that fails is logged here, with everything the pass recorded rolled back.
    Result endPass();
    bool inPass() const { return m_inPass; }

    Result beginChange();
    // A commit that fails rolls the change back.
    Result commitChange();
    void rollbackChange();

    // One maintenance action (prune, clear, award update) is one transaction of its own. It
    // is refused inside a drain pass or another change, and while it is open no pass or
    // change can start, so recording never interleaves with it: the queue holds its
    // requests until the action has finished (SpotRecorder::canDrain). The changes it
    // announces are sent after its commit, with inMaintenance() already false again.
    Result beginMaintenance();
    Result commitMaintenance();
    void rollbackMaintenance();
    bool inMaintenance() const { return m_inMaintenance; }

    // Inside a change. addEntry sets the record's rowId. The change's notice carries the
    // records: the forms that take them by value move them there instead of copying, for
    // the recorder, which has no use for them afterwards.
    Result addEntry(SpotRecord& record);
    Result addEntry(SpotRecord&& record);
    Result updateEntry(const SpotRecord& before, const SpotRecord& after);
    Result updateEntry(SpotRecord&& before, SpotRecord&& after);
    // Writes only the fields in which `after` differs from `before`; nothing at all when
    // they are equal. A value the schema cannot read back (an older file's odd time text,
    // say) is never rewritten by accident this way.
    Result updateEntryFields(const SpotRecord& before, const SpotRecord& after);
    Result updateEntryFields(SpotRecord&& before, SpotRecord&& after);

    // The combination search for a spot of `callsign` (compared with ASCII letters folded,
    // as the NOCASE column does) at time t: exactly what a walk from the newest entry
    // backwards finds (skip entries without a usable LastTime, stop at the first outside
    // the time window, first same-callsign entry within the frequency limit wins), but at a
    // cost independent of the window's population. Without a frequency (the spot's text
    // was not a number) the walk fails at the first same-callsign entry it examines.
    // nullopt on an engine error, which `error` describes when given.
    std::optional<CombinationMatch> findCombination(const QString& callsign, const QDateTime& t,
                                                    qint64 timeLimitMinutes, std::optional<double> frequency,
                                                    double frequencyLimit, QString* error = nullptr);

    // After entries were deleted behind the recorder's back (maintenance): recount, drop the
    // summaries and tell the views to reload.
    void entriesDeleted();

    // ASCII upper-casing, the case rule of callsign comparison.
    static QString foldCallsign(const QString& callsign);

Q_SIGNALS:
    void spotDatabaseCreated(const QString& pathname); // the configuration saves the pathname
    void entryAdded(const tallyburn::SpotRecord& record);
    void entryChanged(const tallyburn::SpotRecord& before, const tallyburn::SpotRecord& after);
    void entriesReset();
    // Around the notices of one committed change (a whole drain pass, or one maintenance
    // action): whoever shows them can gather the pass into few updates.
    void noticesAboutToBePublished();
    void noticesPublished();
    // The connection is about to go: whoever reads through it must let go of it now.
    void aboutToClose();
    void entryCountChanged(qint64 count);
    void waitingForUnlockChanged(bool waiting);

private:
    struct Statements;
    // One change to announce once it is committed: an added entry (with the entry count
    // after it) or a changed one.
    struct Notice {
        bool changed = false;
        SpotRecord before;
        SpotRecord after;
        qint64 count = 0;
    };
    enum class Control { Begin, Commit, Rollback, Savepoint, Release, RollbackToSavepoint };

    Result run(Control control);
    // Opens the file; nothing when it does not exist. A failure is logged unless it is a lock
    // another program holds and `logLocked` is false; `locked` says whether it was one.
    Result attemptOpen(const QString& pathname, bool logLocked, bool* locked);
    void retryLockedOpen();
    // After a write failed inside a pass or change: see the definition.
    void recoverLostTransaction();
    void stopWaitingForUnlock();
    void failOpen(const Result& failure);
    Result prepareOpen(const QString& pathname);
    void releaseConnection();
    void publishAll(std::vector<Notice>& notices);
    Result insertEntry(SpotRecord& record);
    // The LastTime the change wrote, for the time window once the change is committed.
    void noteChangedTime(const SpotRecord& record);
    Result recount();

    ErrorLog& m_log;
    QString m_connectionName;
    QString m_pathname;
    bool m_open = false;
    std::unique_ptr<Statements> m_statements;
    QTimer m_lockRetry;
    QDateTime m_waitStarted;
    TimeWindowIndex m_timeIndex;
    qint64 m_entryCount = 0;
    qint32 m_entryCounter = 0;

    bool m_inPass = false;
    bool m_inChange = false;
    bool m_inMaintenance = false;
    bool m_changeIsTransaction = false;
    qint32 m_counterAtChange = 0;
    qint64 m_countAtChange = 0;
    qint32 m_counterAtPass = 0;
    qint64 m_countAtPass = 0;
    // Of the pass (or the change that is a transaction of its own), sent after its commit;
    // those from m_noticesAtChange on are the open change's.
    std::vector<Notice> m_notices;
    size_t m_noticesAtChange = 0;
    std::vector<std::pair<qint64, std::optional<qint64>>> m_changeTimes; // rowid, usable minute
};

} // namespace tallyburn
