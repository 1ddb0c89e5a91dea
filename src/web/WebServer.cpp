/*
 * Accepts TCP clients, collects one request line from each, answers it and closes the connection.
 * m_clients holds the state of every live socket: onNewConnection() adds an entry, onReadyRead()
 * fills it until a line feed arrives, answer() sends what responseFor() builds, and drop() is the
 * one place that removes it. The signal handlers look the socket up again first, because an
 * earlier signal may already have dropped it. Listening runs separately through listen(), so
 * closing or moving the port leaves connected clients alone; only stop() ends them.
 */
#include "web/WebServer.h"

#include "common/ErrorLog.h"
#include "common/UserMessages.h"
#include "config/ParameterSet.h"
#include "web/HttpReply.h"
#include "web/SpotJson.h"
#include "web/SpotPage.h"
#include "web/WebSpotSource.h"

#include <QTcpSocket>

namespace tallyburn {

namespace {

const QString kStartProcedure = QStringLiteral("WebServerForm.StartWebServer");
const QString kRestartProcedure = QStringLiteral("WebServerForm.WebRestart");
const QString kNewPortProcedure = QStringLiteral("WebServerForm.RestartWithNewPort");

constexpr int kMaxPort = 65535;

} // namespace

WebServer::WebServer(const ParameterSet& parameters, const WebSpotSource& source, ErrorLog& errorLog,
                     UserMessages& messages, QObject* parent)
    : QObject(parent), m_parameters(parameters), m_source(source), m_errorLog(errorLog), m_messages(messages)
{
    m_relistenTimer.setInterval(RelistenInterval);
    m_relistenTimer.setSingleShot(true);
    // Single shot, so one restart() leads to one listen(). Further errors within the interval
    // restart the countdown rather than queue more attempts.
    connect(&m_relistenTimer, &QTimer::timeout, this, [this] { listen(kRestartProcedure); });
    connect(&m_listener, &QTcpServer::newConnection, this, &WebServer::onNewConnection);
    connect(&m_listener, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
        m_errorLog.logError(int(error), kRestartProcedure,
                            QStringLiteral("the web server's socket failed: ") + m_listener.errorString());
        restart();
    });
}

WebServer::~WebServer()
{
    // Drops the clients while the members are still whole; a socket destroyed later could signal
    // into a half-destroyed server.
    stop();
}

void WebServer::start()
{
    m_relistenTimer.stop();
    listen(kStartProcedure);
}

void WebServer::restart()
{
    m_listener.close();
    setStatus(QStringLiteral("Restarting"));
    m_relistenTimer.start();
}

void WebServer::restartWithNewPort()
{
    // A restart still waiting would otherwise close and reopen the new port a moment later.
    m_relistenTimer.stop();
    m_listener.close();
    listen(kNewPortProcedure);
}

void WebServer::stop()
{
    m_relistenTimer.stop();
    m_listener.close();
    // Works on a copy of the keys because drop() erases from m_clients. The listener is closed by
    // now, so drop() does not resume accepting.
    const QList<QTcpSocket*> sockets = m_clients.keys();
    for (QTcpSocket* socket : sockets)
        drop(socket);
    setStatus(QStringLiteral("Stopped"));
}

// Tries the configured port once and reports the outcome in the status. A failure is also logged
// under the caller's procedure name and shown to the operator; no further attempt is scheduled
// here.
void WebServer::listen(const QString& procedure)
{
    m_listener.close();
    const int port = m_parameters.webServerPort.value_or(DefaultPort);
    QString failure;
    int number = 0;
    // Checked before the cast to quint16, which would wrap: 70000 would quietly become port 4464.
    // The error number stays 0 in this case, as no socket call has failed.
    if (port > kMaxPort) {
        failure = QStringLiteral("%1 is not a TCP port").arg(port);
    } else if (!m_listener.listen(QHostAddress::Any, quint16(port))) {
        number = int(m_listener.serverError());
        failure = m_listener.errorString();
    }
    if (failure.isEmpty()) {
        // Asks the listener for the port, since a configured 0 lets the system choose one.
        setStatus(QStringLiteral("Listening on port %1").arg(m_listener.serverPort()));
        return;
    }
    const QString message =
        QStringLiteral("The web server cannot listen on port %1: %2").arg(port).arg(failure);
    m_errorLog.logError(number, procedure, message);
    setStatus(message);
    m_messages.showMessage(message);
}

void WebServer::setStatus(const QString& text)
{
    if (text == m_status)
        return;
    m_status = text;
    Q_EMIT statusChanged(text);
}

void WebServer::onNewConnection()
{
    while (m_listener.hasPendingConnections()) {
        QTcpSocket* socket = m_listener.nextPendingConnection();
        if (!socket)
            break;
        Client& client = m_clients[socket];
        // The timer is a child of the socket and goes with it. It first limits the wait for the
        // request line, then each pause in sending.
        client.deadline = new QTimer(socket);
        client.deadline->setSingleShot(true);
        connect(client.deadline, &QTimer::timeout, socket, [this, socket] { drop(socket); });
        client.deadline->start(m_readTimeout);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { drop(socket); });
        // Sending moves: a client taking its answer slowly but steadily is not cut off.
        connect(socket, &QTcpSocket::bytesWritten, client.deadline, [this, socket] {
            const auto it = m_clients.find(socket);
            if (it != m_clients.end())
                it->deadline->start(m_readTimeout);
        });
        // The rest wait in the system's backlog until a client has gone.
        if (m_clients.size() >= MaxClients)
            m_listener.pauseAccepting();
        // Data may have arrived with the connection itself.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void WebServer::onReadyRead(QTcpSocket* socket)
{
    const auto it = m_clients.find(socket);
    if (it == m_clients.end())
        return;
    // This reference dies when drop() erases the entry, so nothing may use it after a call to
    // drop() or answer().
    Client& client = *it;
    const QByteArray arrived = socket->readAll();
    // Headers and body are not needed; what follows an answer is read only to be dropped.
    if (client.answered)
        return;
    client.requestLine += arrived;
    // The request line may come in several pieces: it is complete at its line feed.
    const qsizetype end = client.requestLine.indexOf('\n');
    if (end < 0) {
        // Without this check a client that never sends a line feed could grow the buffer without
        // limit. The check further down covers a long line whose line feed came in the same read;
        // a line of exactly 8192 bytes passes both.
        if (client.requestLine.size() > RequestLineCap)
            drop(socket);
        return;
    }
    if (end > RequestLineCap) {
        drop(socket);
        return;
    }
    QByteArray line = client.requestLine.left(end);
    if (line.endsWith('\r'))
        line.chop(1);
    client.requestLine.clear();
    answer(socket, client, line);
}

QByteArray WebServer::responseFor(const QByteArray& requestLine, bool* closeWithoutAnswer) const
{
    *closeWithoutAnswer = false;
    // "GET /spots HTTP/1.1" gives three parts, of which only the first two count. The target must
    // match as a whole, apart from case, so "/spots?x=1" gets the 404.
    const QList<QByteArray> parts = requestLine.split(' ');
    const bool get = parts.size() >= 2 && parts.at(0).compare("GET", Qt::CaseInsensitive) == 0;
    const QByteArray target = get ? parts.at(1) : QByteArray();
    const bool page = target.compare("/spots", Qt::CaseInsensitive) == 0;
    const bool json = target.compare("/spots.json", Qt::CaseInsensitive) == 0;
    if (!page && !json)
        return HttpReply::notFound(m_source.now());
    const std::optional<SpotPageContent> content = m_source.content();
    // The page has no form for an empty grid or an entry that cannot be read: the client
    // sees its connection closed, as it always has.
    if (!content || (page && content->rows.empty())) {
        *closeWithoutAnswer = true;
        return {};
    }
    return page ? SpotPage::response(*content, m_source.locale()) : SpotJson::response(*content);
}

void WebServer::answer(QTcpSocket* socket, Client& client, const QByteArray& requestLine)
{
    bool closeWithoutAnswer = false;
    const QByteArray response = responseFor(requestLine, &closeWithoutAnswer);
    if (closeWithoutAnswer) {
        drop(socket);
        return;
    }
    // Set before writing, so that bytes still arriving from the client are not taken for a second
    // request.
    client.answered = true;
    client.deadline->start(m_readTimeout);
    socket->write(response);
    // Closes once the answer is written; `disconnected` then lets the client go.
    socket->disconnectFromHost();
}

// May be called more than once for a socket: a call that finds no entry does nothing.
void WebServer::drop(QTcpSocket* socket)
{
    const auto it = m_clients.find(socket);
    if (it == m_clients.end())
        return;
    m_clients.erase(it);
    // Cut off before abort(), which can emit `disconnected` and lead back here. Deletion is
    // deferred because this often runs inside one of the socket's own signals.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    if (m_clients.size() < MaxClients && m_listener.isListening())
        m_listener.resumeAccepting();
}

} // namespace tallyburn
