#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace tallyburn {

class ErrorLog;
struct AlertNotice;

// Shows alert notices through the desktop's notification service
// (org.freedesktop.Notifications on the session bus). Calls are asynchronous, so a slow or
// missing service never holds up the event loop; a failed call is logged.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
    static constexpr int ExpireMilliseconds = 10000;

    DesktopNotifier(QDBusConnection bus, ErrorLog& errorLog, QObject* parent = nullptr);

    void show(const tallyburn::AlertNotice& notice);

private:
    QDBusConnection m_bus;
    ErrorLog& m_errorLog;
};

} // namespace tallyburn
