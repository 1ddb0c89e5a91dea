#pragma once

#include "web/HttpRequestReader.h"
#include "web/SpotPageBuilder.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>

class QTcpSocket;

namespace tallyburn {

class ErrorLog;
class ParameterSet;
class UserMessages;
class WebSpotSource;

// The embedded HTTP server: GET /spots answers with the spot page, GET /spots.json with the
// same rows as JSON, anything else with a short 404. Several clients are served at once;
// each is dropped when its request line has not arrived within the read timeout, when the
// line grows past the size cap, or when it stops taking the answer, so that a slow or
// hostile client cannot hold the server. The connection closes after each answer.
//
// A page (HTML or JSON) of more rows than one slice is made a slice per turn of the event
// loop, one page at a time, into a file it is then sent from. The clients that ask for the
// same form while no page is being made for them wait for the next one, which serves them
// all; their read timeout does not run while they wait. A made page goes out to each of its
// clients at that client's own pace while the next is made, so a slow reader holds up no
// one else; at most MaxPagesAtOnce pages are kept at once. A client that goes away leaves
// its page, and a page left by all its clients is stopped and let go.
//
// A port that cannot be listened on (in use, or below 1024 without privilege) is logged,
// told to the operator and shown in the status text.
class WebServer : public QObject {
    Q_OBJECT
public:
    // 80 needs privilege here; a port text that is no number listens here too.
    static constexpr int DefaultPort = 8080;
    static constexpr int RelistenInterval = 1000;    // ms, after a restart
    static constexpr int DefaultReadTimeout = 10000; // ms
    static constexpr qsizetype RequestLineCap = HttpRequestReader::DefaultLineCap;
    static constexpr int MaxClients = 256;
    // Long pages being made or sent at once; each is a file of up to about 160 bytes a row.
    static constexpr int MaxPagesAtOnce = 4;

    WebServer(const ParameterSet& parameters, const WebSpotSource& source, ErrorLog& errorLog,
              UserMessages& messages, QObject* parent = nullptr);
    ~WebServer() override;

    // At start-up: listens on the configured port.
    void start();
    // After an error of the listening socket: closes it and listens again a second later.
    void restart();
    // The configuration window's Restart: listens on the port configured now.
    void restartWithNewPort();
    // At shutdown: no more listening, every client closed.
    void stop();

    bool isListening() const { return m_listener.isListening(); }
    // The port listened on (the system's choice when 0 is configured); 0 when not listening.
    quint16 port() const { return isListening() ? m_listener.serverPort() : 0; }
    int clientCount() const { return int(m_clients.size()); }
    // What the configuration window shows under the port.
    QString statusText() const { return m_status; }

    void setReadTimeout(int ms) { m_readTimeout = ms; }
    // Whether a long page is being made or sent now, and how many are.
    bool isMakingPage() const { return !m_pages.empty(); }
    int pageCount() const { return int(m_pages.size()); }
    // Clients that asked for a long page not yet begun.
    int waitingForPageCount() const { return int(m_pageQueue.size()); }

Q_SIGNALS:
    void statusChanged(const QString& text);

private:
    struct Page {
        SpotPageBuilder* builder = nullptr;
        SpotPageBuilder::Form form = SpotPageBuilder::Form::Html;
        std::vector<QTcpSocket*> readers; // the clients it is for and still sent to
        bool made = false;
    };
    struct Client {
        HttpRequestReader request{RequestLineCap};
        QTimer* deadline = nullptr;
        bool answered = false;
        Page* page = nullptr;
        qint64 sent = 0; // of the page's response
    };

    void listen(const QString& procedure);
    void setStatus(const QString& text);
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, Client& client);
    QByteArray responseFor(const QByteArray& target, bool* closeWithoutAnswer) const;
    void drop(QTcpSocket* socket);
    void startNextPage();
    void onPageMade(Page* page, bool made);
    void sendPage(QTcpSocket* socket);
    void leavePage(Page* page, QTcpSocket* socket);
    void dropReaders(const Page* page);

    const ParameterSet& m_parameters;
    const WebSpotSource& m_source;
    ErrorLog& m_errorLog;
    UserMessages& m_messages;
    QTcpServer m_listener;
    QTimer m_relistenTimer;
    QHash<QTcpSocket*, Client> m_clients;
    QString m_status;
    int m_readTimeout = DefaultReadTimeout;
    struct PageRequest {
        QTcpSocket* socket = nullptr;
        SpotPageBuilder::Form form = SpotPageBuilder::Form::Html;
    };
    // The clients waiting for a long page to be begun, in the order they asked; bounded by
    // MaxClients.
    std::deque<PageRequest> m_pageQueue;
    std::vector<std::unique_ptr<Page>> m_pages;
};

} // namespace tallyburn
