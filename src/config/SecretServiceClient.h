#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QString>

#include <optional>

namespace tallyburn {

// The desktop credential store (freedesktop Secret Service, org.freedesktop.secrets) through
// blocking D-Bus calls with a short timeout, so a missing or hung daemon costs a moment and
// never a nested event loop. Only a service that already owns its bus name is used: asking
// the bus to start one could bring up a keyring that wants to prompt for its password. Items
// go into the default collection, and only while it is unlocked; unlocking needs a prompt,
// which is the desktop's business, so a locked collection counts as "not available".
class SecretServiceClient {
public:
    explicit SecretServiceClient(QDBusConnection bus, int timeoutMs = 1500);

    bool isAvailable();

    // account names the password among this program's items (e.g. "cluster/clusterpassword0").
    bool store(const QString& account, const QByteArray& secret);
    std::optional<QByteArray> lookup(const QString& account);

    // Why the last call failed, for the error log; never contains secret material.
    QString lastError() const { return m_lastError; }

private:
    std::optional<QString> unlockedDefaultCollection();
    std::optional<QString> openSession();
    void closeSession(const QString& session);

    QDBusConnection m_bus;
    int m_timeoutMs;
    QString m_lastError;
};

} // namespace tallyburn
