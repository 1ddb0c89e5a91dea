#pragma once

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

namespace tallyburn {

class Clock;

// The diagnostic log, ErrorLog.txt in the program folder. Each trapped failure is one line:
// a local time stamp, " > ", then the text. A run that logs nothing leaves the file
// untouched; the first line of a run is preceded by a startup line stamped with the run's
// start time, and such a run ends with a shutdown line.
//
// The log stays small whatever fails, and fails at any rate: a text logged again within a
// minute of its first writing is only counted, and one line "<text> (repeated N times)"
// follows when that minute is over; a file that would pass its size limit is renamed to
// ErrorLog.1.txt (replacing the one before) and a new one begun.
class ErrorLog : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 DefaultMaxFileBytes = 1024 * 1024;
    static constexpr int DefaultRepeatWindowSeconds = 60;

    // The start time of the run is taken from the clock now.
    ErrorLog(QString pathname, const Clock& clock, QObject* parent = nullptr);
    ~ErrorLog() override;

    QString pathname() const { return m_pathname; }
    // Where a full log goes: ErrorLog.1.txt beside ErrorLog.txt.
    QString olderPathname() const;
    bool hasLogged() const { return m_logged; }

    void logEvent(const QString& text);
    // "program error <number> in module <procedure>: <description>". The procedure is the
    // qualified name of the trapping procedure, e.g. "SpotDatabaseModule.RecordSpot".
    void logError(int number, const QString& procedure, const QString& description);
    // At program end: the counts of repeats still open, then the shutdown line, only in a run
    // that logged something.
    void logShutdown();

    // For tests: a smaller file limit, and a shorter wait between looks at the clock for
    // ended repeat windows (the windows themselves are measured on the clock, so a test's
    // standing clock decides when one ends).
    void setMaxFileBytes(qint64 bytes) { m_maxFileBytes = bytes; }
    void setRepeatCheckIntervalMs(int ms) { m_repeatCheckIntervalMs = ms; }

    // "dd-MMM-yyyy hh:mm:ss" in the system's language, as every line is stamped.
    static QString timeStamp(const QDateTime& local);

Q_SIGNALS:
    // Emitted once, when the first line of this run has been written; the main window
    // names the error log in its caption from then on.
    void firstLineLogged();

private:
    struct Repeats {
        QDateTime windowEnd;
        int count = 0;
    };

    // Texts whose window is still open; beyond this many different ones a text is written
    // every time, so a flood of distinct texts cannot grow the table (the file limit still
    // holds).
    static constexpr int MaxOpenWindows = 1000;

    void writeEvent(const QString& text);
    void writeLine(const QDateTime& localStamp, const QString& text);
    bool openFile();
    void rotate();
    // Writes the count of every window that ended by `now` (all of them when `everything`)
    // and forgets those windows.
    void closeWindows(const QDateTime& now, bool everything);
    void scheduleRepeatCheck();

    QString m_pathname;
    const Clock& m_clock;
    QDateTime m_startTime;
    QFile m_file;
    QHash<QString, Repeats> m_windows;
    QDateTime m_earliestWindowEnd;
    QTimer m_repeatTimer;
    qint64 m_maxFileBytes = DefaultMaxFileBytes;
    int m_repeatCheckIntervalMs = DefaultRepeatWindowSeconds * 1000;
    bool m_logged = false;
    bool m_writeFailureReported = false;
};

} // namespace tallyburn
