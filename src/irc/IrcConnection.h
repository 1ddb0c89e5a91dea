#pragma once

#include "irc/IrcLineInterpreter.h"
#include "irc/RelayBotLine.h"

#include <QByteArray>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <optional>

namespace tallyburn {

class BandModeTable;
class Clock;
class ErrorLog;
class LocaleInfo;
class ParameterSet;
class Propagation;
class SpotQueue;
class UserMessages;

// What the IRC connection uses of the rest of the program. The IRC settings are read from
// the parameter set each time they are needed, so an edit applies at the next connection,
// line or transmission.
struct IrcServices {
    ParameterSet& parameters;
    ErrorLog& errorLog;
    UserMessages& messages;
    const Clock& clock;
    const BandModeTable& bands;
    const LocaleInfo& locale;               // spot frequencies and dates
    QString programFolder;                  // named in the caption once something has been logged
    QLocale textLocale = QLocale::system(); // month abbreviations in the caption and pane lines
};

// Where host and port of an IRC server are taken from the host setting: "host", or
// "host:port" and "[v6 address]:port" for a server on another port than 6667. Empty when
// the port part is no port number.
struct IrcEndpoint {
    QString host;
    quint16 port = 6667;
};
std::optional<IrcEndpoint> ircEndpointOf(const QString& hostSetting);

// The one connection to the IRC spotting server: socket, registration, the JOIN once the
// message of the day has been seen, the answers to PING, the lines for the receive pane,
// spots and WWV bulletins of the relay bots, what the keyboard and the macros send, the
// supervision by socket state every 10 seconds and the window caption. Windows follow the
// signals; the connection knows no widget.
//
// Received bytes are 8-bit text. A line that grows past the cluster client's line capacity
// without a carriage return is dropped whole (reported once a connection), so a server that
// never ends its line cannot grow memory, and no piece of it is taken for a command.
//
// The password goes out in the PASS line only: it is never echoed, shown or logged.
class IrcConnection : public QObject {
    Q_OBJECT
public:
    using SpotSinkFunction = std::function<void(const SpotRequest&)>;
    using PropagationSinkFunction = std::function<void(const PropagationReport&)>;
    using OriginLookup = std::function<QString(const QString& spotter)>;

    static constexpr int kDefaultLinkInterval = 10000; // ms, one supervision tick
    static constexpr int kKeepAliveLimit = 30;
    static constexpr qint64 kReadChunk = 64 * 1024;

    explicit IrcConnection(const IrcServices& services, QObject* parent = nullptr);
    ~IrcConnection() override;

    void setSpotSink(SpotSinkFunction sink) { m_spotSink = std::move(sink); }
    void setPropagationSink(PropagationSinkFunction sink) { m_propagationSink = std::move(sink); }
    // Conveniences for the usual sinks; the objects must outlive this one.
    void setSpotQueue(SpotQueue* queue);
    void setPropagation(Propagation* propagation);
    void setOriginLookup(OriginLookup lookup) { m_originOf = std::move(lookup); }

    // Tests shorten the 10 seconds.
    void setLinkInterval(int ms) { m_linkTimer.setInterval(ms); }
    int linkInterval() const { return m_linkTimer.interval(); }
    bool isLinkTimerActive() const { return m_linkTimer.isActive(); }
    // For tests; the default is the cluster client's line capacity.
    void setLineCapacity(qsizetype capacity) { m_lineCapacity = capacity; }

    // The supervision runs from start-up to shutdown, so auto-connect needs no other trigger.
    void startSupervision();
    // End of the run: the socket closes and the supervision stops.
    void shutdown();
    // Starts a connection to the host setting, if there is one and the socket can be closed.
    void makeConnection();
    void connectClicked();
    void disconnectClicked();
    // IRC was disabled: the socket closes and Connect shows again.
    void disable();
    // One raw protocol line from a macro: echoed and sent unchanged, only while connected
    // and IRC is enabled.
    void transmit(const QString& text);
    // Enter in the transmit pane: "/CTCP target request", a raw "/" line, a private message
    // to privateDest when privately is set, else a message to the channel.
    void sendKeyboardLine(const QString& text, bool privately, const QString& privateDest);
    void updateCaption();

    int socketStateNumber() const;
    QString socketStateName() const;
    bool isAwaitingJoin() const { return m_awaitingJoin; }
    int keepAliveCount() const { return m_keepAliveCount; }
    bool isConnectShowing() const { return m_connectShowing; }
    QString caption() const { return m_caption; }
    qsizetype pendingLineSize() const { return m_lineBuffer.size(); }

Q_SIGNALS:
    // One line for the receive pane, without line end. colorCodes: chat text whose IRC
    // colour codes the pane interprets; every other line is written as it is.
    void paneLine(const QString& text, tallyburn::IrcPaneRole role, bool colorCodes);
    void captionChanged(const QString& caption);
    void connectShowingChanged(bool connectShowing);
    // Every complete line from the server, before it is handled: what the server said, for
    // diagnostics and tests.
    void lineReceived(const QString& line);
    // The server sent a bell character.
    void bellRung();

private:
    IrcLineContext lineContext() const;
    void setConnectShowing(bool showing);
    void abortSocket();
    bool sendLine(const QByteArray& line);
    void connectToIrc();
    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void onLinkTick();
    // False when the line failed: the rest of the bytes at hand are dropped.
    bool handleLine(const QByteArray& line, const IrcLineContext& context);
    void reportLineFailure(const QString& failure, IrcLineStage stage, const QByteArray& line);
    QString timeText(const QString& pattern) const;

    IrcServices m_services;
    QTcpSocket m_socket;
    QTimer m_linkTimer;
    SpotSinkFunction m_spotSink;
    PropagationSinkFunction m_propagationSink;
    OriginLookup m_originOf;
    QByteArray m_lineBuffer;
    qsizetype m_lineCapacity;
    QString m_caption;
    quint64 m_generation = 0;
    int m_keepAliveCount = 0;
    int m_lastSocketState = 0;
    bool m_awaitingJoin = false;
    bool m_discardingLine = false; // inside a line that outgrew the capacity
    bool m_floodReported = false;
    bool m_connectShowing = true;
    bool m_closingOurselves = false;
};

} // namespace tallyburn
