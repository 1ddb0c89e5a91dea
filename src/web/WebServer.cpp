#include "web/WebServer.h"

#include "common/ErrorLog.h"
#include "common/UserMessages.h"
#include "config/ParameterSet.h"
#include "web/HttpReply.h"
#include "web/SpotJson.h"
#include "web/SpotPage.h"
#include "web/SpotPageBuilder.h"
#include "web/WebSpotSource.h"

#include <QTcpSocket>

#include <algorithm>

namespace tallyburn {

namespace {

const QString kStartProcedure = QStringLiteral("WebServerForm.StartWebServer");
const QString kRestartProcedure = QStringLiteral("WebServerForm.WebRestart");
const QString kNewPortProcedure = QStringLiteral("WebServerForm.RestartWithNewPort");
const QString kPageProcedure = QStringLiteral("WebServerForm.SendSpotPage");

constexpr int kMaxPort = 65535;
// What a long page may have waiting in a socket's buffer: more is read from its file only
// as the client takes it.
constexpr qint64 kSendWindow = 256 * 1024;

// The target of a GET, empty for anything else: another method, or a line that is no
// request at all, is answered as a page that is not here.
QByteArray getTarget(const HttpRequestReader& request)
{
    const bool get = request.state() == HttpRequestReader::State::Complete
                     && request.method().compare("GET", Qt::CaseInsensitive) == 0;
    return get ? request.path() : QByteArray();
}

} // namespace

WebServer::WebServer(const ParameterSet& parameters, const WebSpotSource& source, ErrorLog& errorLog,
                     UserMessages& messages, QObject* parent)
    : QObject(parent), m_parameters(parameters), m_source(source), m_errorLog(errorLog), m_messages(messages)
{
    m_relistenTimer.setInterval(RelistenInterval);
    m_relistenTimer.setSingleShot(true);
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
    m_relistenTimer.stop();
    m_listener.close();
    listen(kNewPortProcedure);
}

void WebServer::stop()
{
    m_relistenTimer.stop();
    m_listener.close();
    const QList<QTcpSocket*> sockets = m_clients.keys();
    for (QTcpSocket* socket : sockets)
        drop(socket);
    setStatus(QStringLiteral("Stopped"));
}

void WebServer::listen(const QString& procedure)
{
    m_listener.close();
    const int port = m_parameters.webServerPort.value_or(DefaultPort);
    QString failure;
    int number = 0;
    if (port > kMaxPort) {
        failure = QStringLiteral("%1 is not a TCP port").arg(port);
    } else if (!m_listener.listen(QHostAddress::Any, quint16(port))) {
        number = int(m_listener.serverError());
        failure = m_listener.errorString();
    }
    if (failure.isEmpty()) {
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
    Client& client = *it;
    const QByteArray arrived = socket->readAll();
    // Headers and body are not needed; what follows an answer is read only to be dropped.
    if (client.answered)
        return;
    // The request line may come in several pieces: the reader holds it until its line feed.
    switch (client.request.add(arrived)) {
    case HttpRequestReader::State::Incomplete:
        return;
    case HttpRequestReader::State::TooBig:
        drop(socket);
        return;
    case HttpRequestReader::State::Complete:
    case HttpRequestReader::State::Bad:
        answer(socket, client);
        return;
    }
}

QByteArray WebServer::responseFor(const QByteArray& target, bool* closeWithoutAnswer) const
{
    *closeWithoutAnswer = false;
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

void WebServer::answer(QTcpSocket* socket, Client& client)
{
    const QByteArray target = getTarget(client.request);
    const bool page = target.compare("/spots", Qt::CaseInsensitive) == 0;
    const bool json = target.compare("/spots.json", Qt::CaseInsensitive) == 0;
    if ((page || json) && m_source.rowCount() > SpotPageBuilder::SliceRows) {
        client.answered = true;
        // The wait for its turn is the server's, not the client's.
        client.deadline->stop();
        m_pageQueue.push_back({socket, page ? SpotPageBuilder::Form::Html : SpotPageBuilder::Form::Json});
        // Begun after this turn, so that the clients whose requests came with this one share it.
        QMetaObject::invokeMethod(this, &WebServer::startNextPage, Qt::QueuedConnection);
        return;
    }
    bool closeWithoutAnswer = false;
    const QByteArray response = responseFor(target, &closeWithoutAnswer);
    if (closeWithoutAnswer) {
        drop(socket);
        return;
    }
    client.answered = true;
    client.deadline->start(m_readTimeout);
    socket->write(response);
    // Closes once the answer is written; `disconnected` then lets the client go.
    socket->disconnectFromHost();
}

void WebServer::drop(QTcpSocket* socket)
{
    const auto it = m_clients.find(socket);
    if (it == m_clients.end())
        return;
    Page* page = it->page;
    m_clients.erase(it);
    std::erase_if(m_pageQueue, [socket](const PageRequest& request) { return request.socket == socket; });
    if (page)
        leavePage(page, socket);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    if (m_clients.size() < MaxClients && m_listener.isListening())
        m_listener.resumeAccepting();
}

void WebServer::startNextPage()
{
    const bool making =
        std::any_of(m_pages.cbegin(), m_pages.cend(), [](const auto& page) { return !page->made; });
    if (making || m_pages.size() >= size_t(MaxPagesAtOnce) || m_pageQueue.empty())
        return;
    auto page = std::make_unique<Page>();
    page->form = m_pageQueue.front().form;
    // Every client waiting for this form asked before the page is begun: it serves them all.
    for (auto it = m_pageQueue.begin(); it != m_pageQueue.end();) {
        const auto client = m_clients.find(it->socket);
        if (client == m_clients.end()) {
            it = m_pageQueue.erase(it);
            continue;
        }
        if (it->form != page->form) {
            ++it;
            continue;
        }
        client->page = page.get();
        page->readers.push_back(it->socket);
        it = m_pageQueue.erase(it);
    }
    if (page->readers.empty())
        return;
    Page* begun = page.get();
    begun->builder = new SpotPageBuilder(m_source, begun->form, this);
    connect(begun->builder, &SpotPageBuilder::finished, this,
            [this, begun](bool made) { onPageMade(begun, made); });
    m_pages.push_back(std::move(page));
    if (!begun->builder->start()) {
        m_errorLog.logError(0, kPageProcedure,
                            QStringLiteral("the spot page cannot be made: ") + begun->builder->errorString());
        dropReaders(begun);
    }
}

void WebServer::onPageMade(Page* page, bool made)
{
    if (!made) {
        // As for a short page: an empty grid or an entry that cannot be read closes unanswered.
        const QString why = page->builder->errorString();
        if (!why.isEmpty())
            m_errorLog.logError(0, kPageProcedure, QStringLiteral("the spot page cannot be made: ") + why);
        dropReaders(page);
        return;
    }
    page->made = true;
    // A reader may take its whole answer at once and, the last one, let the page go.
    const std::vector<QTcpSocket*> readers = page->readers;
    for (QTcpSocket* socket : readers) {
        const auto it = m_clients.find(socket);
        if (it == m_clients.end())
            continue;
        it->deadline->start(m_readTimeout);
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { sendPage(socket); });
        sendPage(socket);
    }
    // The next page is made while this one is sent.
    QMetaObject::invokeMethod(this, &WebServer::startNextPage, Qt::QueuedConnection);
}

void WebServer::sendPage(QTcpSocket* socket)
{
    const auto it = m_clients.find(socket);
    if (it == m_clients.end() || !it->page || !it->page->made)
        return;
    Client& client = *it;
    while (socket->bytesToWrite() < kSendWindow) {
        const QByteArray piece = client.page->builder->pieceAt(client.sent);
        if (piece.isEmpty()) {
            const bool whole = client.sent == client.page->builder->responseSize();
            Page* page = client.page;
            client.page = nullptr;
            leavePage(page, socket);
            if (!whole) {
                m_errorLog.logError(0, kPageProcedure, QStringLiteral("the spot page cannot be read back"));
                drop(socket);
                return;
            }
            // Closes once the answer is written; `disconnected` then lets the client go.
            socket->disconnectFromHost();
            return;
        }
        socket->write(piece);
        client.sent += piece.size();
    }
}

void WebServer::leavePage(Page* page, QTcpSocket* socket)
{
    std::erase(page->readers, socket);
    if (!page->readers.empty())
        return;
    // It may be the builder whose signal brought us here.
    page->builder->disconnect(this);
    page->builder->cancel();
    page->builder->deleteLater();
    std::erase_if(m_pages, [page](const auto& held) { return held.get() == page; });
    QMetaObject::invokeMethod(this, &WebServer::startNextPage, Qt::QueuedConnection);
}

void WebServer::dropReaders(const Page* page)
{
    // The last one lets the page go, so the list is taken first.
    const std::vector<QTcpSocket*> readers = page->readers;
    for (QTcpSocket* socket : readers)
        drop(socket);
}

} // namespace tallyburn
