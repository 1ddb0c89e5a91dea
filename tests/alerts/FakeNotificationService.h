/*
 * Stands in for a desktop notification daemon in tests: start() exports the object's slots on the
 * bus, a client's Notify call arrives as a slot call and is appended to a list, and the test reads
 * that list through shown(). The connection has to be processed by an event loop for calls to
 * arrive.
 */
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace tallyburn::test {

// The desktop's notification service as a test bus sees it: it owns
// org.freedesktop.Notifications on its own connection and keeps what it was asked to show.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString application;
        QString summary;
        QString body;
        QVariantMap hints;
        int timeout = 0;
    };

    explicit FakeNotificationService(QDBusConnection bus) : m_bus(std::move(bus)) {}
    ~FakeNotificationService() override
    {
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        m_bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    }

    bool start()
    {
        // The object goes first, so that a client that sees the name can already reach it.
        return m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                    QDBusConnection::ExportAllSlots)
               && m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    const std::vector<Shown>& shown() const { return m_shown; }

public Q_SLOTS:
    uint Notify(const QString& application, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap& hints, int timeout)
    {
        m_shown.push_back({application, summary, body, hints, timeout});
        // Ids count from 1, as 0 is not a valid notification id. The id to replace is ignored: a
        // replacement is appended too.
        return uint(m_shown.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }

private:
    QDBusConnection m_bus;
    std::vector<Shown> m_shown;
};

} // namespace tallyburn::test
