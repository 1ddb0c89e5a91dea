/*
 * Runs bulk deletions and award re-annotation on the spot database, each as one transaction of the
 * store. An action first asks for admission, then raises the running flag, begins the transaction,
 * does its SQL work and commits; errors before the commit roll back explicitly. Prune and clear
 * share one deletion routine and differ in the condition and in whether the entry counter
 * restarts. The award update reads all matching entries, works out the changes in memory and then
 * writes only those. Outcomes go back to the caller as a result value, with refusals and errors
 * also logged.
 */
#include "spots/SpotMaintenance.h"

#include "common/DateText.h"
#include "common/ErrorLog.h"
#include "common/LocaleInfo.h"
#include "common/UserMessages.h"
#include "spots/AwardProgressUpdate.h"
#include "spots/SpotQueue.h"
#include "spots/SpotSchema.h"
#include "spots/SpotStore.h"
#include "spots/SpotStoreTexts.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>

#include <utility>
#include <vector>

namespace tallyburn {

namespace {

const QString PruneProcedure = QStringLiteral("SpotDatabaseModule.Prune");
const QString ClearProcedure = QStringLiteral("SpotDatabaseModule.ClearDatabase");
const QString AwardProcedure = QStringLiteral("SpotDatabaseModule.UpdateAwardProgress");

// The driver reports its code as text; a code that is empty or not an integer is logged as 0.
int errorNumber(const QSqlError& error)
{
    bool ok = false;
    const int number = error.nativeErrorCode().toInt(&ok);
    return ok ? number : 0;
}

// Clears the running flag however the action ends.
class RunningFlag {
public:
    explicit RunningFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~RunningFlag() { m_flag = false; }
    // A copy would clear the flag in its own destructor while the action is still running, hence
    // no copying.
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& m_flag;
};

} // namespace

SpotMaintenance::SpotMaintenance(SpotStore& store, const LocaleInfo& locale, UserMessages& messages,
                                 ErrorLog& log, const SpotQueue* queue, QObject* parent)
    : QObject(parent), m_store(store), m_locale(locale), m_messages(messages), m_log(log), m_queue(queue)
{
}

QString SpotMaintenance::sizeCaption() const
{
    return spotDatabaseSizeCaption(m_store.isSpotDatabaseOpen() ? m_store.entryCount() : 0);
}

// Busy is tested before NotOpen, so a call that meets both conditions reports Busy. The running
// flag is part of the test, which means an action must ask for admission before it raises the
// flag, or it would refuse itself.
MaintenanceResult::Status SpotMaintenance::admission() const
{
    using Status = MaintenanceResult::Status;
    // Called from inside a drain (a handler of a recorded entry, say): the pass, or its
    // announcements, are still running, and our transaction would tear into them.
    if (m_running || m_store.inPass() || m_store.inMaintenance() || (m_queue && m_queue->isBusy()))
        return Status::Busy;
    if (!m_store.isSpotDatabaseOpen())
        return Status::NotOpen;
    return Status::Done;
}

// Expects Busy or NotOpen; any status other than Busy is logged with the wording for a database
// that is not open.
MaintenanceResult SpotMaintenance::refuse(MaintenanceResult::Status status, const QString& procedure)
{
    const QString why = status == MaintenanceResult::Status::Busy
                            ? QStringLiteral("refused while spots are being recorded; nothing was changed")
                            : QStringLiteral("no spot database is open; nothing was changed");
    m_log.logError(0, procedure, why);
    MaintenanceResult result;
    result.status = status;
    return result;
}

// Only logs and builds the result. It does not roll back, so a caller with a transaction still
// open for writing must do that first, as the update loop below does.
MaintenanceResult SpotMaintenance::fail(const QString& procedure, const QString& what)
{
    m_log.logError(0, procedure, what);
    MaintenanceResult result;
    result.status = MaintenanceResult::Status::Failed;
    return result;
}

// The date is checked before admission, so a bad date is reported as IllegalDate even while spots
// are being recorded or no database is open.
MaintenanceResult SpotMaintenance::prune(const QString& retentionDate)
{
    QDate day = parseDateText(retentionDate, m_locale);
    // An operator may well type the day the ISO way, whatever the locale.
    if (!day.isValid())
        day = QDate::fromString(retentionDate.trimmed(), Qt::ISODate);
    if (!day.isValid()) {
        m_messages.showMessage(QStringLiteral("illegal prune retention date"));
        MaintenanceResult result;
        result.status = MaintenanceResult::Status::IllegalDate;
        return result;
    }
    if (const auto status = admission(); status != MaintenanceResult::Status::Done)
        return refuse(status, PruneProcedure);
    // "Before the date" means before 00:00 UTC of that day, compared in the stored form as
    // a typed filter "LastTime < #date#" compares it.
    const QString boundary = spotschema::timeToStored(QDateTime(day, QTime(0, 0), QTimeZone::utc()));
    // The comparison is strict: with the 10th as retention day, an entry last heard at 23:59 UTC
    // on the 9th goes and one at 00:00 on the 10th stays. An entry whose LastTime is NULL stays
    // too, since SQL does not count that comparison as true.
    return deleteWhere(PruneProcedure, QStringLiteral("\"LastTime\" < ?"), {boundary}, false);
}

MaintenanceResult SpotMaintenance::clearDatabase()
{
    if (const auto status = admission(); status != MaintenanceResult::Status::Done)
        return refuse(status, ClearProcedure);
    // Without a WHERE SQLite drops the table's pages at once instead of row by row.
    return deleteWhere(ClearProcedure, QString(), {}, true);
}

// The condition becomes part of the SQL text, so it must be fixed text with a "?" for each value;
// the values are bound in the order given. An empty condition deletes every entry.
MaintenanceResult SpotMaintenance::deleteWhere(const QString& procedure, const QString& where,
                                               const QVariantList& values, bool restartCounter)
{
    RunningFlag running(m_running);
    if (const SpotStore::Result begun = m_store.beginMaintenance(); !begun)
        return fail(procedure, QStringLiteral("cannot begin the transaction: ") + begun.error());
    // The deleted number is the difference of two counts, this one and one taken after the commit:
    // 1200 before and 900 after gives 300.
    const qint64 before = m_store.entryCount();
    {
        // The inner block destroys the query before the commit, so its statement is no longer
        // active by then.
        QSqlQuery q(m_store.database());
        const QString sql = where.isEmpty() ? QStringLiteral("DELETE FROM Spots")
                                            : QStringLiteral("DELETE FROM Spots WHERE ") + where;
        bool ok = q.prepare(sql);
        for (const QVariant& value : values)
            q.addBindValue(value);
        // A failed prepare skips the execution, and the error read below is then the one from the
        // prepare.
        ok = ok && q.exec();
        if (!ok) {
            // The error is copied first, because finishing the query and rolling back come before
            // it is logged.
            const QSqlError error = q.lastError();
            q.finish();
            m_store.rollbackMaintenance();
            m_log.logError(errorNumber(error), procedure,
                           QStringLiteral("the entries could not be deleted: ") + error.text());
            MaintenanceResult result;
            result.status = MaintenanceResult::Status::Failed;
            return result;
        }
    }
    if (const SpotStore::Result committed = m_store.commitMaintenance(); !committed)
        return fail(procedure, QStringLiteral("the deletion could not be saved: ") + committed.error());
    // The counter restarts only once the deletion is durable: Index numbers stay increasing
    // in a database that a failed clear left as it was.
    if (restartCounter)
        m_store.setEntryCounter(0);
    // Reached only after a successful commit, so a deletion that was rolled back is never
    // announced.
    m_store.entriesDeleted();
    MaintenanceResult result;
    result.entries = before - m_store.entryCount();
    // The running flag is still set during this signal: a directly connected slot that starts
    // another maintenance action gets Busy.
    Q_EMIT sizeCaptionUpdated(sizeCaption());
    return result;
}

// Callsign, band and mode describe the logged QSO and go into the update object, while the prefix
// alone selects the entries. A prefix that matches nothing ends as Done with 0 entries.
MaintenanceResult SpotMaintenance::updateAwardProgress(const QString& callsign, const QString& band,
                                                       const QString& mode, const QString& prefix,
                                                       const QString& progressList)
{
    // Built before admission, so that a refused call also reports the surplus pieces. A list of 18
    // pieces is logged as 18, the 15 used plus 3 ignored.
    const AwardProgressUpdate update(callsign, band, mode, progressList);
    if (update.ignoredPieces() > 0)
        m_log.logError(0, AwardProcedure,
                       QStringLiteral("the progress list for %1 has %2 pieces; only the first %3 are used")
                           .arg(prefix.left(20))
                           .arg(update.pieceCount() + update.ignoredPieces())
                           .arg(AwardProgressUpdate::SlotCount));
    if (const auto status = admission(); status != MaintenanceResult::Status::Done) {
        MaintenanceResult refused = refuse(status, AwardProcedure);
        refused.ignoredPieces = update.ignoredPieces();
        return refused;
    }
    RunningFlag running(m_running);
    if (const SpotStore::Result begun = m_store.beginMaintenance(); !begun)
        return fail(AwardProcedure, QStringLiteral("cannot begin the transaction: ") + begun.error());

    // Read first, write afterwards: only the entries that change are kept whole.
    std::vector<std::pair<SpotRecord, SpotRecord>> changes;
    {
        QSqlQuery q(m_store.database());
        // Rows are visited once in order, so Qt need not cache those already passed.
        q.setForwardOnly(true);
        // The prefix is a bound value: DXCCPrefix compares without case, as the original
        // criterion did, and a quote in it is just a character.
        bool ok =
            q.prepare(QStringLiteral("SELECT rowid, %1 FROM Spots WHERE DXCCPrefix = ? ORDER BY rowid DESC")
                          .arg(spotschema::columnList()));
        q.addBindValue(prefix);
        ok = ok && q.exec();
        if (!ok) {
            const QSqlError error = q.lastError();
            q.finish();
            m_store.rollbackMaintenance();
            m_log.logError(errorNumber(error), AwardProcedure,
                           QStringLiteral("cannot read the entries: ") + error.text());
            MaintenanceResult result;
            result.status = MaintenanceResult::Status::Failed;
            return result;
        }
        while (q.next()) {
            SpotRecord entry = spotschema::recordFromQuery(q);
            std::optional<SpotRecord> updated = update.apply(entry);
            // Two kinds of entry drop out here: those whose band or mode has no slot, and those
            // the update leaves equal. Of 40 entries with 3 of the first kind and 30 of the
            // second, 7 are written.
            if (updated && *updated != entry)
                changes.emplace_back(std::move(entry), std::move(*updated));
        }
    }
    for (const auto& [before, after] : changes) {
        if (const SpotStore::Result updated = m_store.updateEntryFields(before, after); !updated) {
            // One failed write undoes the earlier ones of this call as well, so the entity's
            // entries are never left half updated.
            m_store.rollbackMaintenance();
            return fail(
                AwardProcedure,
                QStringLiteral("entry %1 could not be updated: %2").arg(before.rowId).arg(updated.error()));
        }
    }
    // The commit announces every changed entry, so the grid redraws just those rows.
    if (const SpotStore::Result committed = m_store.commitMaintenance(); !committed)
        return fail(AwardProcedure, QStringLiteral("the updates could not be saved: ") + committed.error());
    MaintenanceResult result;
    result.entries = qint64(changes.size());
    result.ignoredPieces = update.ignoredPieces();
    return result;
}

} // namespace tallyburn
