#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tallyburn::test {

// A real IRC server for the tests: ngircd from the Debian package, run in the foreground on
// 127.0.0.1 with a configuration written for it (a port that was free when it was first
// started, the given server password, a short PING interval, no DNS or ident lookups).
// start() after stop() brings it back on the same port, as a restarted server comes back.
// With TLS, it listens on a second port for TLS connections too, with a certificate for
// 127.0.0.1 that openssl makes for it (self-signed: a client trusts it only when told to).
class NgircdServer {
public:
    static constexpr int kPingTimeout = 5; // seconds; ngircd refuses less

    enum class Tls { Off, On };
    explicit NgircdServer(QByteArray password = QByteArrayLiteral("lanmor"), Tls tls = Tls::Off);
    ~NgircdServer();
    NgircdServer(const NgircdServer&) = delete;
    NgircdServer& operator=(const NgircdServer&) = delete;

    // Starts the server and waits until it accepts connections. False, with errorText()
    // saying why, when ngircd is missing or does not come up.
    bool start();
    void stop();
    bool isRunning() const;
    quint16 port() const { return m_port; }
    quint16 tlsPort() const { return m_tlsPort; }
    // The server's certificate (PEM), once start() has made it.
    QString certificateFile() const;
    QString errorText() const { return m_error; }
    static QString serverName() { return QStringLiteral("irc.test.example"); }

private:
    bool makeCertificate();
    bool waitForPort(quint16 port);

    QTemporaryDir m_dir;
    QByteArray m_password;
    Tls m_tls;
    quint16 m_tlsPort = 0;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace tallyburn::test
