#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <csignal>

namespace tallyburn::test {

// A free loopback port, as the system hands one out.
inline quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Hamlib's dummy radio behind a real rigctld on the loopback.
class DummyRig {
public:
    explicit DummyRig(quint16 port) : m_port(port) {}
    ~DummyRig() { kill(); }

    bool start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("rigctld"));
        if (program.isEmpty())
            return false;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, {"-m", "1", "-T", "127.0.0.1", "-t", QString::number(m_port)});
        if (!m_process.waitForStarted(20000))
            return false;
        // Up once it takes connections.
        return QTest::qWaitFor(
            [this] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, m_port);
                return probe.waitForConnected(200);
            },
            20000);
    }

    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(20000);
    }

    // Stops the process without ending it, as a rigctld stuck on a serial line that no longer
    // answers: connections stay open and nothing is read or answered; resume() lets it go on.
    void pause() { ::kill(pid_t(m_process.processId()), SIGSTOP); }
    void resume() { ::kill(pid_t(m_process.processId()), SIGCONT); }

    // Asks rigctld as a second client would (the operator's other program turning the dial).
    // rigctld now and then drops a connection as it is made: asked again then.
    QStringList ask(const QByteArray& command, int lines)
    {
        QStringList answer;
        for (int attempt = 0; attempt < 5 && answer.size() < lines; ++attempt)
            answer = askOnce(command, lines);
        return answer;
    }

private:
    QStringList askOnce(const QByteArray& command, int lines)
    {
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, m_port);
        if (!client.waitForConnected(5000))
            return {};
        client.write(command + '\n');
        QStringList answer;
        while (answer.size() < lines) {
            if (!client.canReadLine() && !client.waitForReadyRead(5000))
                break;
            while (client.canReadLine())
                answer << QString::fromLatin1(client.readLine()).trimmed();
        }
        return answer;
    }

    quint16 m_port;
    QProcess m_process;
};

} // namespace tallyburn::test
