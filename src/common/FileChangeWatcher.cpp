/*
 * Detects changes of one file by comparing a stored snapshot with a fresh one. watch() takes the
 * first snapshot and starts the regular timer; watcher events start the short settle timer, and
 * both timers end in check(), the one place that emits changed(). An empty m_pathname means that
 * nothing is followed.
 */
#include "common/FileChangeWatcher.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace tallyburn {

namespace {

constexpr int DefaultCheckInterval = 5000;
constexpr int SettleInterval = 100;

} // namespace

FileChangeWatcher::FileChangeWatcher(QObject* parent) : QObject(parent), m_watcher(this)
{
    m_checkTimer.setInterval(DefaultCheckInterval);
    connect(&m_checkTimer, &QTimer::timeout, this, &FileChangeWatcher::check);
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(SettleInterval);
    connect(&m_settleTimer, &QTimer::timeout, this, &FileChangeWatcher::check);
    // Starting a running timer restarts it, so the check comes 100 ms after the last event of a
    // burst.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_settleTimer, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settleTimer, qOverload<>(&QTimer::start));
}

void FileChangeWatcher::watch(const QString& pathname)
{
    stop();
    m_pathname = pathname;
    if (pathname.isEmpty())
        return;
    m_seen = currentState();
    rewatch();
    m_checkTimer.start();
}

void FileChangeWatcher::stop()
{
    m_checkTimer.stop();
    m_settleTimer.stop();
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    m_pathname.clear();
}

void FileChangeWatcher::rewatch()
{
    // The folder tells of a file replaced by a rename, and of a write-ahead log that appears.
    const QString folder = QFileInfo(m_pathname).absolutePath();
    for (const QString& path : {m_pathname, QString(m_pathname + QStringLiteral("-wal")), folder})
        if (QFileInfo::exists(path) && !m_watcher.files().contains(path)
            && !m_watcher.directories().contains(path))
            m_watcher.addPath(path);
}

void FileChangeWatcher::check()
{
    if (m_pathname.isEmpty())
        return;
    const Pair now = currentState();
    // Done even when nothing differs, because a replaced file drops out of the watcher and must be
    // added again.
    rewatch();
    if (now == m_seen)
        return;
    // Stored before the signal, so that a slot calling checkAgain() or watch() does not have its
    // state overwritten.
    m_seen = now;
    Q_EMIT changed();
}

void FileChangeWatcher::checkAgain()
{
    m_seen.file.size = -2; // no file has it
}

FileChangeWatcher::State FileChangeWatcher::stateOf(const QString& pathname)
{
    struct stat info {};
    // When stat fails the default state is returned, so a file that appears or vanishes counts as
    // a difference.
    if (::stat(QFile::encodeName(pathname).constData(), &info) != 0)
        return {};
    return State{true, qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                 quint64(info.st_ino)};
}

FileChangeWatcher::Pair FileChangeWatcher::currentState() const
{
    return Pair{stateOf(m_pathname), stateOf(m_pathname + QStringLiteral("-wal"))};
}

} // namespace tallyburn
