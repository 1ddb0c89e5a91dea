#include "common/ErrorLog.h"

#include "common/Clock.h"
#include "common/Version.h"

#include <QFile>
#include <QLocale>
#include <cstdio>

namespace tallyburn {

ErrorLog::ErrorLog(QString pathname, const Clock& clock, QObject* parent)
    : QObject(parent), m_pathname(std::move(pathname)), m_clock(clock),
      m_startTime(clock.utcNow().toLocalTime())
{
}

QString ErrorLog::timeStamp(const QDateTime& local)
{
    return QLocale::system().toString(local, QStringLiteral("dd-MMM-yyyy hh:mm:ss"));
}

void ErrorLog::logEvent(const QString& text)
{
    const bool first = !m_logged;
    if (first) {
        writeLine(m_startTime, QStringLiteral("Tallyburn version %1 startup").arg(versionString()));
        m_logged = true;
    }
    writeLine(m_clock.utcNow().toLocalTime(), text);
    if (first)
        Q_EMIT firstLineLogged();
}

void ErrorLog::logError(int number, const QString& procedure, const QString& description)
{
    logEvent(QStringLiteral("program error %1 in module %2: %3").arg(number).arg(procedure, description));
}

void ErrorLog::logShutdown()
{
    if (m_logged)
        logEvent(QStringLiteral("Tallyburn shutdown"));
}

void ErrorLog::writeLine(const QDateTime& localStamp, const QString& text)
{
    // Logged texts often carry what a network sent; a line break in them would split one
    // entry into several and let the sender forge entries of its own.
    QString oneLine = text;
    for (QChar& ch : oneLine) {
        if (ch == u'\r' || ch == u'\n')
            ch = u' ';
    }
    QFile file(m_pathname);
    const QByteArray line = (timeStamp(localStamp) + QStringLiteral(" > ") + oneLine).toUtf8() + "\r\n";
    if (file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(line) == line.size())
        return;
    // Nowhere else to report it: say so once on standard error and keep running.
    if (!m_writeFailureReported) {
        m_writeFailureReported = true;
        std::fprintf(stderr, "tallyburn: cannot write the error log %s: %s\n", qPrintable(m_pathname),
                     qPrintable(file.errorString()));
    }
}

} // namespace tallyburn
