/*
 * Sends each notice as one D-Bus call and returns at once; a watcher made for that call later logs
 * an error reply and deletes itself.
 */
#include "alerts/DesktopNotifier.h"

#include "alerts/AlertEngine.h"
#include "common/ErrorLog.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace tallyburn {

DesktopNotifier::DesktopNotifier(QDBusConnection bus, ErrorLog& errorLog, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_errorLog(errorLog)
{
}

void DesktopNotifier::show(const AlertNotice& notice)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("category"), QStringLiteral("im.received"));
    // Notify fixes the order and the types of its arguments, hence the explicit uint and int:
    // program name, the id of a notification to replace (0 for none), icon, title, body, action
    // buttons, hints and the time to show it in milliseconds.
    call << QStringLiteral("Tallyburn") << uint(0) << QString() << notice.title() << notice.body()
         << QStringList() << hints << int(ExpireMilliseconds);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError())
            m_errorLog.logError(
                0, QStringLiteral("DesktopNotifier.Show"),
                QStringLiteral("the desktop notification failed: %1").arg(reply.error().message()));
        w->deleteLater();
    });
}

} // namespace tallyburn
