#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

namespace tallyburn {

class Clock;

// The append-only diagnostic log, ErrorLog.txt in the program folder. Each trapped failure
// is one line: a local time stamp, " > ", then the text. A run that logs nothing leaves the
// file untouched; the first line of a run is preceded by a startup line stamped with the
// run's start time, and such a run ends with a shutdown line.
class ErrorLog : public QObject {
    Q_OBJECT
public:
    // The start time of the run is taken from the clock now.
    ErrorLog(QString pathname, const Clock& clock, QObject* parent = nullptr);

    QString pathname() const { return m_pathname; }
    bool hasLogged() const { return m_logged; }

    void logEvent(const QString& text);
    // "program error <number> in module <procedure>: <description>". The procedure is the
    // qualified name of the trapping procedure, e.g. "SpotDatabaseModule.RecordSpot".
    void logError(int number, const QString& procedure, const QString& description);
    // At program end: the shutdown line, only in a run that logged something.
    void logShutdown();

    // "dd-MMM-yyyy hh:mm:ss" in the system's language, as every line is stamped.
    static QString timeStamp(const QDateTime& local);

Q_SIGNALS:
    // Emitted once, when the first line of this run has been written; the main window
    // names the error log in its caption from then on.
    void firstLineLogged();

private:
    void writeLine(const QDateTime& localStamp, const QString& text);

    QString m_pathname;
    const Clock& m_clock;
    QDateTime m_startTime;
    bool m_logged = false;
    bool m_writeFailureReported = false;
};

} // namespace tallyburn
