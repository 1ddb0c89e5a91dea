#pragma once

#include "common/FileChangeWatcher.h"
#include "knowledge/log/AwardSlots.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <thread>

namespace tallyburn {

class ErrorLog;
class SettingsStore;

// The operator's log, as the award annotation of new spots reads it: how far the operator
// has come with a DXCC entity overall, on a band and in a mode family, whether a callsign is
// already in the log, and which awards the operator pursues. The log is an SQLite file kept
// by the logging program (Brinmark) or written by the ADIF importer; this program only reads
// it. The annotation asks for every new entry, so the log's progress and its QSOs' calls,
// bands and modes are read into memory at open and a lookup touches no file. The file is
// followed: when its writer commits (or replaces it), it is read again, so lookups see what
// the writer committed within moments, at most one check interval (5 s) later.
// Which log is followed is Brinmark's "Configuration/LogPathname" setting.
//
// Without an open log every progress lookup answers "?" and every worked lookup false.
class LogDatabaseModule : public QObject {
    Q_OBJECT
public:
    LogDatabaseModule(SettingsStore& settings, ErrorLog& errorLog, QObject* parent = nullptr);
    ~LogDatabaseModule() override;

    // Start-up: the award settings, then the log that Brinmark's setting names.
    void initializeLog();
    // Closes any open log and opens `pathname`. On success, or for an empty pathname, the
    // pathname is written to Brinmark's setting; a log that cannot be opened leaves the
    // setting alone and leaves no log open, silently.
    void openLog(const QString& pathname);
    void closeLog();
    // Reads the open log again, as a change of the file does; the logging program's
    // "updateprogress" says it has just logged a QSO. The read runs beside the event loop
    // (a big log takes tens of milliseconds) and its tables replace the ones in use when it
    // is done (logRead()); a change during the read is read after it. A log that cannot be
    // read keeps what was read before, is logged once and tried again at the next check.
    void refreshLog();
    // How often the file's state is compared, besides the system's reports of changes.
    void setFileCheckInterval(int ms) { m_watcher.setCheckInterval(ms); }

    // Reads the digital setting and the 15 award settings. Stops at a value that is not a
    // whole number (false, reason in lastError()): the slots after it keep their previous
    // values.
    bool loadAwardSettings();
    QString lastError() const { return m_lastError; }

    // Digital DXCC: spots of mode MFSK and PSK read the RTTY progress and the RTTY award
    // (Brinmark's "Award/AwardDigital", default off). The change is saved and counts from the
    // next spot; entries already stored keep their fields.
    bool digitalDxcc() const { return m_dataModes == awards::DataModes::AsRtty; }
    void setDigitalDxcc(bool on);

    static int awardBandIndex(const QString& band) { return awards::bandIndex(band); }
    static int awardModeIndex(const QString& mode) { return awards::modeIndex(mode); }
    // The award slot of a spot's mode as the digital setting counts it.
    int awardModeSlot(const QString& mode) const { return awards::modeIndex(mode, m_dataModes); }
    // True when the slot's award setting is 1; false for -1 and any slot outside 0..17.
    bool awardSought(int slot) const;

    // The progress code: "F" confirmed, "W" worked, "U" not worked, "?" unknown.
    QString getCountryProgress(const QString& dxccPrefix);
    QString getBandProgress(const QString& dxccPrefix, const QString& band);
    QString getModeProgress(const QString& dxccPrefix, const QString& mode);

    // Whether the log holds a QSO with the callsign (letter case aside), on the band, in the
    // mode as the spot carries it.
    bool callWorked(const QString& call);
    bool callWorkedOnBand(const QString& call, const QString& band);
    bool callWorkedInMode(const QString& call, const QString& mode);

    bool isLogOpen() const { return m_open; }
    QString logSimpleName() const { return m_simpleName; }
    QString logPathname() const { return m_pathname; }
    QString pendingLogPathname() const { return m_pendingPathname; }

    // Brinmark announced that it switched logs ("newlog"); checkNewLog() decides, and runs
    // once the command has been answered.
    void announceNewLog(const QString& pathname);
    // The same log (letter case aside, unless that names another existing file): reopened,
    // to see the writer's latest changes. Another log: newLogChoiceRequested, and nothing
    // changes until the operator picks one (openLog of the pending pathname, or nothing).
    void checkNewLog();

Q_SIGNALS:
    // The log was opened, closed or replaced: the main caption shows whether a log is open
    // and its file name.
    void logStateChanged();
    // The operator is to choose between the followed log and Brinmark's new one.
    void newLogChoiceRequested(const QString& currentPathname, const QString& pendingPathname);
    // The open log was read again and lookups answer from what it holds now.
    void logRead();

private:
    struct Tables;

    // Reads the log at `pathname` whole; null when it is no log this program can read, with
    // the reason in `error`.
    static std::unique_ptr<Tables> readLog(const QString& pathname, QString* error);
    void finishRefresh(quint64 generation, const std::shared_ptr<Tables>& tables, const QString& error);
    // The Progress rows of the entity, under either spelling of a sub-entity prefix.
    std::array<const QStringList*, 2> progressRows(const QString& dxccPrefix) const;
    bool exists(const QString& call, int kind, const QString& other) const;
    bool sameLog(const QString& a, const QString& b) const;

    SettingsStore& m_settings;
    ErrorLog& m_errorLog;
    std::unique_ptr<Tables> m_tables;
    FileChangeWatcher m_watcher;
    bool m_refreshFailing = false;
    // The read of a refresh; a read of a log no longer open (another generation) is dropped.
    std::thread m_reader;
    quint64 m_generation = 0;
    bool m_readAgain = false;
    bool m_open = false;
    QString m_pathname;
    QString m_simpleName;
    QString m_pendingPathname;
    std::array<int, awards::SlotCount> m_awardSought{};
    awards::DataModes m_dataModes = awards::DataModes::OwnFamilies;
    QString m_lastError;
};

} // namespace tallyburn
