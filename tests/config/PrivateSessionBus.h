#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tallyburn::test {

// A D-Bus session bus of one test's own, so that a credential store started (or absent) for
// one test is seen by no other test running meanwhile.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();

    bool isRunning() const { return m_bus.isConnected(); }
    QString address() const { return m_address; }
    QDBusConnection connection() const { return m_bus; }

private:
    QProcess m_daemon;
    QString m_address;
    QString m_connectionName;
    QDBusConnection m_bus;
};

// gnome-keyring-daemon's Secret Service on a private bus, with a fresh login keyring that
// the daemon creates and unlocks with a test password.
class KeyringDaemon {
public:
    explicit KeyringDaemon(const PrivateSessionBus& bus);
    ~KeyringDaemon();

    bool start(QString* why);

private:
    const PrivateSessionBus& m_bus;
    QTemporaryDir m_dir;
    QProcess m_daemon;
};

} // namespace tallyburn::test
