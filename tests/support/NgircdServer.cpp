/*
 * Runs a real ngircd as a child process on the loopback for tests. start() picks a port, writes a
 * configuration into the object's own directory, launches the program and returns true once a TCP
 * connection succeeds; otherwise m_error holds the reason. stop() ends the process but keeps the
 * port, so a later start() listens where clients expect it.
 */
#include "support/NgircdServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace tallyburn::test {

namespace {

const QString kProgram = QStringLiteral("/usr/sbin/ngircd");

// Listening on port 0 makes the system choose; the probe closes on return, which frees the port
// for ngircd. 0 means that listening failed.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

NgircdServer::NgircdServer(QByteArray password) : m_password(std::move(password)) {}

NgircdServer::~NgircdServer()
{
    stop();
}

bool NgircdServer::isRunning() const
{
    // A process still in QProcess::Starting does not count as running.
    return m_process && m_process->state() == QProcess::Running;
}

bool NgircdServer::start()
{
    if (isRunning())
        return true;
    if (!QFileInfo(kProgram).isExecutable()) {
        m_error = kProgram + QStringLiteral(" is missing (Debian package ngircd)");
        return false;
    }
    // Chosen on the first start only, so a restart reuses it.
    if (m_port == 0)
        m_port = freeLoopbackPort();
    const QString config = m_dir.filePath(QStringLiteral("ngircd.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write ") + config;
        return false;
    }
    file.write("[Global]\nName = " + serverName().toLatin1()
               + "\nInfo = Tallyburn test server\n"
                 "AdminInfo1 = Test\nAdminInfo2 = Test\nAdminEMail = test@example.invalid\n"
                 "Listen = 127.0.0.1\nPorts = "
               + QByteArray::number(m_port)
               + "\n"
                 "MotdPhrase = \"Welcome to the test server\"\nPassword = "
               + m_password
               + "\n"
                 "PidFile = "
               + m_dir.filePath(QStringLiteral("ngircd.pid")).toLocal8Bit()
               + "\n"
                 "[Limits]\nPingTimeout = "
               + QByteArray::number(kPingTimeout)
               + "\nPongTimeout = 20\n"
                 "MaxConnectionsIP = 0\n"
                 "[Options]\nDNS = no\nIdent = no\nPAM = no\n");
    file.close();

    m_process = std::make_unique<QProcess>();
    // Merged so that the readAll() below also carries what ngircd wrote to standard error.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // With --nodaemon ngircd stays in the foreground as our child, so its state and terminate()
    // apply to the server itself.
    m_process->start(kProgram, {QStringLiteral("--nodaemon"), QStringLiteral("--config"), config});
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("ngircd did not start: ") + m_process->errorString();
        return false;
    }
    // Ready once it accepts a connection; the probe goes away before registering.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        // An early exit is reported with ngircd's output at once, not after the full 20 seconds.
        if (!isRunning()) {
            m_error = QStringLiteral("ngircd ended: ") + QString::fromLocal8Bit(m_process->readAll());
            return false;
        }
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(500)) {
            probe.abort();
            return true;
        }
        // Runs the event loop between attempts, which also lets QProcess notice that the child has
        // ended.
        QTest::qWait(50);
    }
    m_error = QStringLiteral("ngircd does not listen on port %1").arg(m_port);
    return false;
}

void NgircdServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        // Asks for an orderly end first; kill() follows only after 10 seconds without an exit.
        m_process->terminate();
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

} // namespace tallyburn::test
