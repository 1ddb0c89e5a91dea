#include "common/ErrorLog.h"

#include "common/Clock.h"
#include "common/Version.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tallyburn {

ErrorLog::ErrorLog(QString pathname, const Clock& clock, QObject* parent)
    : QObject(parent), m_pathname(std::move(pathname)), m_clock(clock),
      m_startTime(clock.utcNow().toLocalTime()), m_file(m_pathname)
{
    m_repeatTimer.setObjectName(QStringLiteral("repeatTimer"));
    m_repeatTimer.setSingleShot(true);
    connect(&m_repeatTimer, &QTimer::timeout, this, [this] {
        closeWindows(m_clock.utcNow(), false);
        scheduleRepeatCheck();
    });
}

ErrorLog::~ErrorLog()
{
    // Counts not yet written would otherwise vanish with the run.
    closeWindows(QDateTime(), true);
}

QString ErrorLog::olderPathname() const
{
    const QFileInfo info(m_pathname);
    const QString suffix = info.suffix();
    return info.path() + u'/' + info.completeBaseName() + QStringLiteral(".1")
           + (suffix.isEmpty() ? QString() : u'.' + suffix);
}

QString ErrorLog::timeStamp(const QDateTime& local)
{
    return QLocale::system().toString(local, QStringLiteral("dd-MMM-yyyy hh:mm:ss"));
}

void ErrorLog::logEvent(const QString& text)
{
    const QDateTime now = m_clock.utcNow();
    closeWindows(now, false);
    const auto open = m_windows.find(text);
    if (open != m_windows.end()) {
        if (++open->count == 1)
            scheduleRepeatCheck();
        return;
    }
    writeEvent(text);
    if (m_windows.size() < MaxOpenWindows) {
        const QDateTime end = now.addSecs(DefaultRepeatWindowSeconds);
        m_windows.insert(text, Repeats{end, 0});
        if (!m_earliestWindowEnd.isValid() || end < m_earliestWindowEnd)
            m_earliestWindowEnd = end;
    }
}

void ErrorLog::logError(int number, const QString& procedure, const QString& description)
{
    logEvent(QStringLiteral("program error %1 in module %2: %3").arg(number).arg(procedure, description));
}

void ErrorLog::logShutdown()
{
    closeWindows(QDateTime(), true);
    if (m_logged)
        writeEvent(QStringLiteral("Tallyburn shutdown"));
}

void ErrorLog::writeEvent(const QString& text)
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

void ErrorLog::closeWindows(const QDateTime& now, bool everything)
{
    if (m_windows.isEmpty())
        return;
    if (!everything && (!m_earliestWindowEnd.isValid() || now < m_earliestWindowEnd))
        return;
    std::vector<std::pair<QDateTime, QString>> ended;
    m_earliestWindowEnd = QDateTime();
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        if (everything || it->windowEnd <= now) {
            if (it->count > 0) {
                ended.emplace_back(it->windowEnd,
                                   it.key() + QStringLiteral(" (repeated %1 times)").arg(it->count));
            }
            it = m_windows.erase(it);
            continue;
        }
        if (!m_earliestWindowEnd.isValid() || it->windowEnd < m_earliestWindowEnd)
            m_earliestWindowEnd = it->windowEnd;
        ++it;
    }
    std::stable_sort(ended.begin(), ended.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [end, text] : ended)
        writeEvent(text);
}

void ErrorLog::scheduleRepeatCheck()
{
    QDateTime next;
    for (const Repeats& window : std::as_const(m_windows)) {
        if (window.count > 0 && (!next.isValid() || window.windowEnd < next))
            next = window.windowEnd;
    }
    if (!next.isValid()) {
        m_repeatTimer.stop();
        return;
    }
    const qint64 untilEnd = std::max<qint64>(0, m_clock.utcNow().msecsTo(next));
    m_repeatTimer.start(int(std::min<qint64>(untilEnd, m_repeatCheckIntervalMs)));
}

bool ErrorLog::openFile()
{
    // An operator who deleted or moved the log to clear it must see the next line in a new
    // one, not have it written to the old file where nobody looks.
    if (m_file.isOpen() && !QFileInfo::exists(m_pathname))
        m_file.close();
    if (m_file.isOpen())
        return true;
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void ErrorLog::rotate()
{
    m_file.close();
    const QString older = olderPathname();
    QFile::remove(older);
    if (!QFile::rename(m_pathname, older)) {
        // A log that cannot be set aside is not allowed to grow either: begin it again.
        m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        return;
    }
    openFile();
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
    const QByteArray line = (timeStamp(localStamp) + QStringLiteral(" > ") + oneLine).toUtf8() + "\r\n";
    if (openFile()) {
        if (m_file.size() > 0 && m_file.size() + line.size() > m_maxFileBytes)
            rotate();
        // Flushed at once: a line still in a buffer is lost to a crash, which is just when
        // the log is read.
        if (m_file.isOpen() && m_file.write(line) == line.size() && m_file.flush())
            return;
        m_file.close(); // the next line tries a fresh open
    }
    // Nowhere else to report it: say so once on standard error and keep running.
    if (!m_writeFailureReported) {
        m_writeFailureReported = true;
        std::fprintf(stderr, "tallyburn: cannot write the error log %s: %s\n", qPrintable(m_pathname),
                     qPrintable(m_file.errorString()));
    }
}

} // namespace tallyburn
