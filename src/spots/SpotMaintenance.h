#pragma once

#include "spots/MaintenanceResult.h"

#include <QObject>
#include <QString>

namespace tallyburn {

class ErrorLog;
class LocaleInfo;
class SpotQueue;
class SpotStore;
class UserMessages;

// The three actions besides recording that change the spot database: pruning old entries
// and clearing it (the configuration window's size-control buttons), and re-annotating the
// entries of an entity after the operator logged a QSO (the logging sibling's
// "updateprogress" command).
//
// Each action is one transaction that is finished when the call returns: a crash or kill in
// the middle leaves the file as it was, and no recording happens in between. An action is
// refused (Busy, nothing changes) while the queue is being drained, which is only possible
// if it was called from inside a drain; while an action runs the queue keeps its requests
// (SpotRecorder::canDrain) and records them at its next tick.
//
// The grid keeps its filter and sort: they belong to the display model, which re-reads its
// view after a prune or clear and moves single rows after an award update.
class SpotMaintenance : public QObject {
    Q_OBJECT
public:
    // The queue is optional: without one (tests, tools) only the store's own pass is checked.
    SpotMaintenance(SpotStore& store, const LocaleInfo& locale, UserMessages& messages, ErrorLog& log,
                    const SpotQueue* queue = nullptr, QObject* parent = nullptr);

    // Deletes every entry whose LastTime lies before 00:00 UTC of the retention date, given
    // in the spot date pattern, as dd-MMM-yyyy with English months or as yyyy-MM-dd. Not a date: the
    // operator reads "illegal prune retention date" and nothing changes. The EntryCounter
    // is kept.
    MaintenanceResult prune(const QString& retentionDate);
    // Deletes every entry; the EntryCounter restarts, so the next entry gets Index 1.
    MaintenanceResult clearDatabase();
    // Re-annotates every entry whose DXCCPrefix is `prefix` (of any age, whatever the grid
    // shows) from the logging sibling's progress list; see AwardProgressUpdate. Each changed
    // entry is announced with SpotStore::entryChanged once committed.
    MaintenanceResult updateAwardProgress(const QString& callsign, const QString& band, const QString& mode,
                                          const QString& prefix, const QString& progressList);

    bool isRunning() const { return m_running; }
    // "Size Limit (current size: N entries)" for the current database.
    QString sizeCaption() const;

Q_SIGNALS:
    // After a prune or clear, for the size-control frame of the configuration window.
    void sizeCaptionUpdated(const QString& caption);

private:
    // Busy or NotOpen when the action may not start now; Done when it may.
    MaintenanceResult::Status admission() const;
    MaintenanceResult refuse(MaintenanceResult::Status status, const QString& procedure);
    MaintenanceResult fail(const QString& procedure, const QString& what);
    MaintenanceResult deleteWhere(const QString& procedure, const QString& where, const QVariantList& values,
                                  bool restartCounter);

    SpotStore& m_store;
    const LocaleInfo& m_locale;
    UserMessages& m_messages;
    ErrorLog& m_log;
    const SpotQueue* m_queue;
    bool m_running = false;
};

} // namespace tallyburn
