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

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

NgircdServer::NgircdServer(QByteArray password, Tls tls) : m_password(std::move(password)), m_tls(tls) {}

QString NgircdServer::certificateFile() const
{
    return m_dir.filePath(QStringLiteral("cert.pem"));
}

bool NgircdServer::makeCertificate()
{
    if (QFileInfo::exists(certificateFile()))
        return true;
    const auto run = [this](const QStringList& arguments) {
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"), arguments);
        if (!openssl.waitForStarted(10000)) {
            m_error =
                QStringLiteral("openssl did not start (Debian package openssl): ") + openssl.errorString();
            return false;
        }
        if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit
            || openssl.exitCode() != 0) {
            m_error = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAll());
            return false;
        }
        return true;
    };
    // An elliptic-curve key and a named Diffie-Hellman group: both made in an instant, where
    // ngircd (GnuTLS) would otherwise compute its parameters at every start.
    return run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                QStringLiteral("ec"), QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"),
                QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                m_dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"), certificateFile(),
                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                QStringLiteral("subjectAltName=IP:127.0.0.1")})
           && run({QStringLiteral("genpkey"), QStringLiteral("-genparam"), QStringLiteral("-algorithm"),
                   QStringLiteral("DH"), QStringLiteral("-pkeyopt"), QStringLiteral("group:ffdhe2048"),
                   QStringLiteral("-out"), m_dir.filePath(QStringLiteral("dh.pem"))});
}

bool NgircdServer::waitForPort(quint16 port)
{
    // Ready once it accepts a connection; the probe goes away before registering.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (!isRunning()) {
            m_error = QStringLiteral("ngircd ended: ") + QString::fromLocal8Bit(m_process->readAll());
            return false;
        }
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(500)) {
            probe.abort();
            return true;
        }
        QTest::qWait(50);
    }
    m_error = QStringLiteral("ngircd does not listen on port %1").arg(port);
    return false;
}

NgircdServer::~NgircdServer()
{
    stop();
}

bool NgircdServer::isRunning() const
{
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
    if (m_port == 0)
        m_port = freeLoopbackPort();
    QByteArray tlsSection;
    if (m_tls == Tls::On) {
        if (!makeCertificate())
            return false;
        if (m_tlsPort == 0)
            m_tlsPort = freeLoopbackPort();
        tlsSection = "[SSL]\nCertFile = " + certificateFile().toLocal8Bit()
                     + "\nKeyFile = " + m_dir.filePath(QStringLiteral("key.pem")).toLocal8Bit()
                     + "\nDHFile = " + m_dir.filePath(QStringLiteral("dh.pem")).toLocal8Bit()
                     + "\nPorts = " + QByteArray::number(m_tlsPort) + "\n";
    }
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
                 "[Options]\nDNS = no\nIdent = no\nPAM = no\n"
               + tlsSection);
    file.close();

    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(kProgram, {QStringLiteral("--nodaemon"), QStringLiteral("--config"), config});
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("ngircd did not start: ") + m_process->errorString();
        return false;
    }
    return waitForPort(m_port) && (m_tls == Tls::Off || waitForPort(m_tlsPort));
}

void NgircdServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

} // namespace tallyburn::test
