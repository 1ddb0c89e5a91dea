#pragma once

#include "irc/IrcLineInterpreter.h"
#include "irc/RelayBotLine.h"

#include <QByteArray>
#include <QLocale>
#include <QObject>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QString>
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

inline constexpr quint16 kIrcPort = 6667;
inline constexpr quint16 kIrcTlsPort = 6697;

// Where host and port of an IRC server are taken from the host setting: "host", or
// "host:port" and "[v6 address]:port" for a server on another port than the default
// (6667, or 6697 over TLS). Empty when the port part is no port number.
struct IrcEndpoint {
    QString host;
    quint16 port = kIrcPort;
};
std::optional<IrcEndpoint> ircEndpointOf(const QString& hostSetting, quint16 defaultPort = kIrcPort);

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
// A relay bot's burst loses no spot: before each line the connection asks the room check
// (the spot queue's hasRoom()); while there is no room it keeps the rest of the chunk and
// reads nothing more until resumeReading() (the queue's roomAvailable()), so the socket's
// capped buffer fills and TCP flow control holds the server back, in order.
//
// With TLS on, the link is encrypted from the first byte and the server's certificate is
// verified against the system's certificate store and the host name; registration waits for
// the handshake. A certificate that fails is refused with a line saying why, and the link
// is closed: nothing, least of all the password, ever goes out in the clear instead.
//
// The password goes out in the PASS line only: it is never echoed, shown or logged.
class IrcConnection : public QObject {
    Q_OBJECT
public:
    using SpotSinkFunction = std::function<void(const SpotRequest&)>;
    using PropagationSinkFunction = std::function<void(const PropagationReport&)>;
    using OriginLookup = std::function<QString(const QString& spotter)>;
    using RoomCheck = std::function<bool()>;

    static constexpr int kDefaultLinkInterval = 10000; // ms, one supervision tick
    static constexpr int kKeepAliveLimit = 30;
    static constexpr qint64 kReadChunk = 64 * 1024;

    explicit IrcConnection(const IrcServices& services, QObject* parent = nullptr);
    ~IrcConnection() override;

    void setSpotSink(SpotSinkFunction sink) { m_spotSink = std::move(sink); }
    void setPropagationSink(PropagationSinkFunction sink) { m_propagationSink = std::move(sink); }
    // Room for one more spot; without a check every line is taken at once.
    void setRoomCheck(RoomCheck hasRoom) { m_hasRoom = std::move(hasRoom); }
    // Conveniences for the usual sinks; the objects must outlive this one. The queue is the
    // room check as well, and its roomAvailable() resumes reading.
    void setSpotQueue(SpotQueue* queue);
    void setPropagation(Propagation* propagation);
    void setOriginLookup(OriginLookup lookup) { m_originOf = std::move(lookup); }

    // Tests shorten the 10 seconds.
    void setLinkInterval(int ms) { m_linkTimer.setInterval(ms); }
    int linkInterval() const { return m_linkTimer.interval(); }
    bool isLinkTimerActive() const { return m_linkTimer.isActive(); }
    // For tests; the default is the cluster client's line capacity.
    void setLineCapacity(qsizetype capacity) { m_lineCapacity = capacity; }
    // The TLS settings of later connections; the default trusts the system's certificate
    // store. Tests add their own authority here. Verification stays on whatever is given.
    void setSslConfiguration(const QSslConfiguration& configuration) { m_sslConfiguration = configuration; }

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
    // Room came free: the lines held back are handled, then reading goes on.
    void resumeReading();

    int socketStateNumber() const;
    QString socketStateName() const;
    bool isAwaitingJoin() const { return m_awaitingJoin; }
    int keepAliveCount() const { return m_keepAliveCount; }
    bool isConnectShowing() const { return m_connectShowing; }
    QString caption() const { return m_caption; }
    qsizetype pendingLineSize() const { return m_lineBuffer.size(); }
    bool isReadingHeld() const { return !m_held.isEmpty(); }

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
    void onPlainConnected();
    void onConnected();
    void onSslErrors(const QList<QSslError>& errors);
    void onReadyRead();
    void readAvailable();
    // False when reading stops: the rest is held for want of room, or the connection was
    // closed or replaced meanwhile.
    bool handleBytes(const QByteArray& bytes);
    void onDisconnected();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void onLinkTick();
    // False when the line failed: the rest of the bytes at hand are dropped.
    bool handleLine(const QByteArray& line, const IrcLineContext& context);
    void reportLineFailure(const QString& failure, IrcLineStage stage, const QByteArray& line);
    QString timeText(const QString& pattern) const;

    IrcServices m_services;
    QSslSocket m_socket;
    QSslConfiguration m_sslConfiguration = QSslConfiguration::defaultConfiguration();
    QString m_tlsRefusal; // why the certificate of the connection under way was refused
    QTimer m_linkTimer;
    SpotSinkFunction m_spotSink;
    PropagationSinkFunction m_propagationSink;
    OriginLookup m_originOf;
    RoomCheck m_hasRoom;
    QMetaObject::Connection m_roomConnection;
    QByteArray m_lineBuffer;
    // Bytes to handle before anything more is read: from the carriage return of a line that
    // waits for room on; after the server closed the link, with what its socket still held.
    QByteArray m_held;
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
