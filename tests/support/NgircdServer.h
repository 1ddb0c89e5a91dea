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
class NgircdServer {
public:
    static constexpr int kPingTimeout = 5; // seconds; ngircd refuses less

    explicit NgircdServer(QByteArray password = QByteArrayLiteral("lanmor"));
    ~NgircdServer();
    NgircdServer(const NgircdServer&) = delete;
    NgircdServer& operator=(const NgircdServer&) = delete;

    // Starts the server and waits until it accepts connections. False, with errorText()
    // saying why, when ngircd is missing or does not come up.
    bool start();
    void stop();
    bool isRunning() const;
    quint16 port() const { return m_port; }
    QString errorText() const { return m_error; }
    static QString serverName() { return QStringLiteral("irc.test.example"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_password;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace tallyburn::test
