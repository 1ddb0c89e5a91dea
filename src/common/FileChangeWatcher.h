#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace tallyburn {

// Tells when a file that is read into memory has changed on disk: written in place, its
// SQLite write-ahead log grown, or replaced by another file of the same name. The system's
// watcher reports most changes at once but loses a file that was replaced or removed, so
// the file's state (size, time and inode, of it and of its "-wal" companion) is also
// compared on a timer, every 5 s unless set otherwise.
class FileChangeWatcher : public QObject {
    Q_OBJECT
public:
    explicit FileChangeWatcher(QObject* parent = nullptr);

    // Follows `pathname` from its present state on; an empty one follows nothing.
    void watch(const QString& pathname);
    void stop();
    QString pathname() const { return m_pathname; }
    void setCheckInterval(int ms) { m_checkTimer.setInterval(ms); }
    // Compares now, emitting changed() when the state differs from the last one seen.
    void check();
    // The next check emits changed() whatever it finds: a read of the file that failed is
    // tried again.
    void checkAgain();

Q_SIGNALS:
    void changed();

private:
    struct State {
        bool exists = false;
        qint64 size = -1;
        qint64 modified = 0; // ns
        quint64 inode = 0;
        bool operator==(const State&) const = default;
    };
    struct Pair {
        State file;
        State wal;
        bool operator==(const Pair&) const = default;
    };
    static State stateOf(const QString& pathname);
    Pair currentState() const;
    void rewatch();

    QString m_pathname;
    Pair m_seen;
    QFileSystemWatcher m_watcher;
    QTimer m_checkTimer;
    // Bursts of events (a writer's several writes, a rename) become one check.
    QTimer m_settleTimer;
};

} // namespace tallyburn
