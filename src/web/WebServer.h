#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>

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
// A port that cannot be listened on (in use, or below 1024 without privilege) is logged,
// told to the operator and shown in the status text.
class WebServer : public QObject {
    Q_OBJECT
public:
    // 80 needs privilege here; a port text that is no number listens here too.
    static constexpr int DefaultPort = 8080;
    static constexpr int RelistenInterval = 1000;    // ms, after a restart
    static constexpr int DefaultReadTimeout = 10000; // ms
    static constexpr qsizetype RequestLineCap = 8192;
    static constexpr int MaxClients = 256;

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

Q_SIGNALS:
    void statusChanged(const QString& text);

private:
    struct Client {
        QByteArray requestLine;
        QTimer* deadline = nullptr;
        bool answered = false;
    };

    void listen(const QString& procedure);
    void setStatus(const QString& text);
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, Client& client, const QByteArray& requestLine);
    QByteArray responseFor(const QByteArray& requestLine, bool* closeWithoutAnswer) const;
    void drop(QTcpSocket* socket);

    const ParameterSet& m_parameters;
    const WebSpotSource& m_source;
    ErrorLog& m_errorLog;
    UserMessages& m_messages;
    QTcpServer m_listener;
    QTimer m_relistenTimer;
    QHash<QTcpSocket*, Client> m_clients;
    QString m_status;
    int m_readTimeout = DefaultReadTimeout;
};

} // namespace tallyburn
