/*
 * Runs dbus-daemon and gnome-keyring-daemon as child processes, so that a test can reach a Secret
 * Service on a throwaway bus. The bus starts in its constructor, and a failure there shows only as
 * isRunning() being false. The keyring does nothing until start(), which needs a running bus and
 * reports failure through its return value and *why. It keeps a reference to the bus object, so
 * the bus must outlive it.
 */
#include "PrivateSessionBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

namespace tallyburn::test {

// Qt keeps connections in a process-wide registry by name and would hand back an existing one for
// a repeated name, hence the UUID. m_bus begins disconnected and stays so if a step below fails.
PrivateSessionBus::PrivateSessionBus()
    : m_connectionName(QStringLiteral("private-bus-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_bus(QString())
{
    // Without forking, the daemon remains the direct child that terminate() reaches; the address
    // goes to file descriptor 1, standard output.
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000))
        return;
    QByteArray line;
    const QDeadlineTimer deadline(5000);
    // The address can arrive in pieces, so output is gathered up to the newline, in waits of 100
    // ms and for about 5 s in all.
    while (!line.contains('\n') && !deadline.hasExpired()) {
        m_daemon.waitForReadyRead(100);
        line += m_daemon.readAllStandardOutput();
    }
    m_address = QString::fromUtf8(line.trimmed());
    if (!m_address.isEmpty())
        m_bus = QDBusConnection::connectToBus(m_address, m_connectionName);
}

PrivateSessionBus::~PrivateSessionBus()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        // After 3 s without an exit the daemon is killed; the last wait lets QProcess see the end
        // before it is destroyed.
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
        m_daemon.waitForFinished(1000);
    }
}

KeyringDaemon::KeyringDaemon(const PrivateSessionBus& bus) : m_bus(bus) {}

KeyringDaemon::~KeyringDaemon()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
        m_daemon.waitForFinished(1000);
    }
}

// why must not be null: it is set on every false return and left alone on success.
bool KeyringDaemon::start(QString* why)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (program.isEmpty()) {
        *why = QStringLiteral("gnome-keyring-daemon is not installed (Debian package gnome-keyring)");
        return false;
    }
    if (!m_bus.isRunning()) {
        *why = QStringLiteral("no private session bus (dbus-daemon)");
        return false;
    }
    const QString runtime = m_dir.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    // The XDG specification wants the runtime directory accessible to its owner only.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(m_dir.path() + QStringLiteral("/data"));
    QDir().mkpath(m_dir.path() + QStringLiteral("/home"));

    // Starts from the inherited environment and redirects the bus address, home and XDG folders,
    // for the child process only.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.path() + QStringLiteral("/data"));
    environment.insert(QStringLiteral("HOME"), m_dir.path() + QStringLiteral("/home"));
    m_daemon.setProcessEnvironment(environment);
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // --unlock reads the login password from standard input; with a non-empty one the
    // daemon creates the login keyring, makes it the default collection and unlocks it.
    m_daemon.start(program, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                             QStringLiteral("--components=secrets")});
    if (!m_daemon.waitForStarted(5000)) {
        *why = QStringLiteral("gnome-keyring-daemon does not start: ") + m_daemon.errorString();
        return false;
    }
    // Without an event loop here, the pipe is only fed while we wait for it.
    m_daemon.write("tallyburn-test-keyring");
    m_daemon.waitForBytesWritten(5000);
    // The password is sent without a terminator, so closing the channel is what marks its end.
    m_daemon.closeWriteChannel();

    QDBusConnection bus = m_bus.connection();
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (m_daemon.state() == QProcess::NotRunning) {
            *why = QStringLiteral("gnome-keyring-daemon exited");
            return false;
        }
        // Owning the service name is not enough, since the default collection may still be
        // missing; both are polled until the 15 s run out.
        const QDBusReply<bool> owned =
            bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
        if (owned.isValid() && owned.value()) {
            QDBusMessage alias = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
            alias << QStringLiteral("default");
            const QDBusMessage reply = bus.call(alias, QDBus::Block, 2000);
            // ReadAlias answers "/" when no collection has the alias, so another path means the
            // default collection exists.
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                && reply.arguments().at(0).value<QDBusObjectPath>().path() != QLatin1String("/"))
                return true;
        }
        m_daemon.waitForFinished(50); // a short pause that also serves the daemon's pipes
    }
    *why = QStringLiteral("gnome-keyring-daemon never offered an unlocked default collection");
    return false;
}

} // namespace tallyburn::test
