#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

namespace tallyburn::test {

// A DX-cluster node for the tests, listening on an ephemeral port of 127.0.0.1. It records
// what each client sends and sends what the test scripts: a greeting at connect, lines in
// odd-sized pieces, silence, a close, or a flood that keeps the socket full.
class ScriptedNode : public QObject {
    Q_OBJECT
public:
    // backlog 0 and paused: one connection fills the kernel's queue, later ones hang in
    // "connecting" until accepting resumes.
    enum class Mode { Accepting, Stalled };

    explicit ScriptedNode(Mode mode = Mode::Accepting, QObject* parent = nullptr);
    ~ScriptedNode() override;

    quint16 port() const { return m_server.isListening() ? m_server.serverPort() : m_port; }
    // Sent to every client as soon as it has connected.
    void setGreeting(QByteArray bytes) { m_greeting = std::move(bytes); }
    // Sent on the first connection only.
    void setFirstGreeting(QByteArray bytes) { m_firstGreeting = std::move(bytes); }
    // Sent whenever a client's received bytes end with `trigger` (a reply to a keep-alive).
    void setReply(QByteArray trigger, QByteArray reply);
    void resumeAccepting() { m_server.resumeAccepting(); }
    // A node that restarts: while it is away connections to its port are refused; it comes
    // back on the same port.
    void stopListening();
    void listenAgain();

    int connectionCount() const { return static_cast<int>(m_clients.size()); }
    QByteArray received(int client) const;
    bool isClientConnected(int client) const;

    void send(int client, const QByteArray& bytes);
    // One piece per size in turn, the sizes repeating, each piece flushed on its own.
    void sendInPieces(int client, const QByteArray& bytes, const QList<int>& sizes);
    void closeClient(int client);
    // Writes `total` bytes, byte i being i % 251, as fast as the client takes them.
    void flood(int client, qint64 total);
    qint64 flooded(int client) const;

    // A port on which nothing listens: connections to it are refused.
    static quint16 refusingPort();

Q_SIGNALS:
    void clientConnected(int client);
    void bytesReceived(int client);

private:
    struct Client {
        QPointer<QTcpSocket> socket;
        QByteArray received;
        qint64 floodTotal = 0;
        qint64 flooded = 0;
        bool connected = true;
    };
    void onNewConnection();
    void pumpFlood(int client);

    QTcpServer m_server;
    quint16 m_port = 0; // kept while not listening
    QByteArray m_greeting;
    QByteArray m_firstGreeting;
    QByteArray m_replyTrigger;
    QByteArray m_reply;
    std::vector<std::unique_ptr<Client>> m_clients;
};

} // namespace tallyburn::test
