/*
 * Plays the far end of a cluster connection: a local TCP server that greets clients, records what
 * they send and answers as the test directs. Clients are numbered in order of arrival, and their
 * entries stay after a disconnect, so a number keeps its meaning. Reading, replies and floods are
 * driven by socket signals, so the test must let events run.
 */
#include "cluster/ScriptedNode.h"

#include <algorithm>

namespace tallyburn::test {

namespace {
constexpr qint64 kFloodPiece = 16 * 1024;
constexpr qint64 kFloodAhead = 256 * 1024;
} // namespace

ScriptedNode::ScriptedNode(Mode mode, QObject* parent) : QObject(parent)
{
    // The backlog size takes effect only if it is set before listen().
    if (mode == Mode::Stalled)
        m_server.setListenBacklogSize(0);
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedNode::onNewConnection);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("scripted node cannot listen: %s", qPrintable(m_server.errorString()));
    // Only a listening server can pause.
    if (mode == Mode::Stalled)
        m_server.pauseAccepting();
}

ScriptedNode::~ScriptedNode()
{
    for (auto& client : m_clients) {
        if (client->socket) {
            // Handlers are cut off first, because abort() emits disconnected() and would call back
            // into an object being destroyed.
            client->socket->disconnect(this);
            client->socket->abort();
        }
    }
}

// An empty trigger turns the automatic reply off.
void ScriptedNode::setReply(QByteArray trigger, QByteArray reply)
{
    m_replyTrigger = std::move(trigger);
    m_reply = std::move(reply);
}

void ScriptedNode::onNewConnection()
{
    // One signal can stand for several waiting connections, so the loop takes them all.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        const int index = static_cast<int>(m_clients.size());
        auto client = std::make_unique<Client>();
        client->socket = socket;
        m_clients.push_back(std::move(client));
        connect(socket, &QTcpSocket::readyRead, this, [this, index] {
            Client& c = *m_clients[static_cast<std::size_t>(index)];
            c.received += c.socket->readAll();
            // Looks at the end of everything received so far. A trigger "AB" that arrives as "A"
            // and then "B" still matches, but "ABC" in one read does not.
            if (!m_replyTrigger.isEmpty() && c.received.endsWith(m_replyTrigger))
                c.socket->write(m_reply);
            Q_EMIT bytesReceived(index);
        });
        connect(socket, &QTcpSocket::disconnected, this,
                [this, index] { m_clients[static_cast<std::size_t>(index)]->connected = false; });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, index] { pumpFlood(index); });
        // Only the first connection gets this text, ahead of the ordinary greeting; a reconnecting
        // client gets just the latter.
        if (index == 0 && !m_firstGreeting.isEmpty())
            socket->write(m_firstGreeting);
        if (!m_greeting.isEmpty())
            socket->write(m_greeting);
        Q_EMIT clientConnected(index);
    }
}

void ScriptedNode::stopListening()
{
    // Saved before close(), after which the server no longer knows its port; listenAgain() needs
    // it. Clients already accepted stay connected.
    m_port = m_server.serverPort();
    m_server.close();
}

void ScriptedNode::listenAgain()
{
    if (!m_server.listen(QHostAddress::LocalHost, m_port))
        qFatal("scripted node cannot listen again: %s", qPrintable(m_server.errorString()));
}

// A number that has not connected yet gives an empty result, so a test can poll before the client
// arrives.
QByteArray ScriptedNode::received(int client) const
{
    if (client < 0 || client >= connectionCount())
        return {};
    return m_clients[static_cast<std::size_t>(client)]->received;
}

bool ScriptedNode::isClientConnected(int client) const
{
    if (client < 0 || client >= connectionCount())
        return false;
    return m_clients[static_cast<std::size_t>(client)]->connected;
}

void ScriptedNode::send(int client, const QByteArray& bytes)
{
    if (QTcpSocket* socket = m_clients.at(static_cast<std::size_t>(client))->socket)
        socket->write(bytes);
}

// Uses the sizes in rotation: 10 bytes with sizes 3 and 4 go out as 3, 4 and 3. The list must not
// be empty and its sizes must be positive, or the loop cannot advance.
void ScriptedNode::sendInPieces(int client, const QByteArray& bytes, const QList<int>& sizes)
{
    QTcpSocket* socket = m_clients.at(static_cast<std::size_t>(client))->socket;
    qsizetype at = 0;
    for (int i = 0; socket && at < bytes.size(); ++i) {
        const qsizetype size = sizes.at(i % sizes.size());
        socket->write(bytes.mid(at, size));
        socket->flush();
        at += size;
    }
}

void ScriptedNode::closeClient(int client)
{
    if (QTcpSocket* socket = m_clients.at(static_cast<std::size_t>(client))->socket)
        socket->disconnectFromHost();
}

// The total counts from the client's first flood: after 1000 bytes, a call with 1500 sends 500
// more.
void ScriptedNode::flood(int client, qint64 total)
{
    m_clients.at(static_cast<std::size_t>(client))->floodTotal = total;
    pumpFlood(client);
}

// Counts bytes handed to the socket, which may be more than the client has read.
qint64 ScriptedNode::flooded(int client) const
{
    return m_clients.at(static_cast<std::size_t>(client))->flooded;
}

// Tops up the socket's buffer and returns; bytesWritten calls it again as the buffer drains.
void ScriptedNode::pumpFlood(int index)
{
    Client& c = *m_clients[static_cast<std::size_t>(index)];
    if (!c.socket || c.socket->state() != QAbstractSocket::ConnectedState)
        return;
    // The limit is tested before each piece, so up to 262143 + 16384 = 278527 bytes can be
    // waiting.
    while (c.flooded < c.floodTotal && c.socket->bytesToWrite() < kFloodAhead) {
        const qint64 size = std::min(kFloodPiece, c.floodTotal - c.flooded);
        QByteArray piece(size, Qt::Uninitialized);
        // Each byte is its position in the flood modulo 251, carried on across pieces: the second
        // piece starts at 16384 and so with 69. A receiver can thus detect lost or repeated data.
        for (qint64 i = 0; i < size; ++i)
            piece[i] = static_cast<char>((c.flooded + i) % 251);
        c.socket->write(piece);
        c.flooded += size;
    }
}

// Lets the system pick a free port and closes it again, so a connection there is refused while
// nobody else listens on it.
quint16 ScriptedNode::refusingPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        qFatal("cannot find a free port");
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace tallyburn::test
