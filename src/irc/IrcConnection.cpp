#include "irc/IrcConnection.h"

#include "cluster/ClusterTexts.h"
#include "cluster/SocketStateName.h"
#include "cluster/parsing/LineAssembler.h"
#include "cluster/parsing/Propagation.h"
#include "common/Clock.h"
#include "common/ErrorLog.h"
#include "common/HostEndpoint.h"
#include "common/UserMessages.h"
#include "common/Version.h"
#include "config/ParameterSet.h"
#include "spots/SpotQueue.h"

#include <utility>

namespace tallyburn {

namespace {

const QString kDataArrival = QStringLiteral("IRCUI.Winsock.DataArrval");
const QString kKeyboard = QStringLiteral("IRCUI.Keyboard_Keypress");
constexpr int kTypeMismatch = 13;
constexpr int kLineTooLong = 14;
constexpr int kWrongState = 40006; // the socket component's "wrong protocol or connection state"
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// Lines to and from the server are 8-bit text.
QByteArray eightBit(const QString& text)
{
    return text.toLatin1();
}

} // namespace

std::optional<IrcEndpoint> ircEndpointOf(const QString& hostSetting, quint16 defaultPort)
{
    const std::optional<HostEndpoint> endpoint = hostEndpointOf(hostSetting, defaultPort);
    if (!endpoint)
        return std::nullopt;
    return IrcEndpoint{endpoint->host, endpoint->port};
}

IrcConnection::IrcConnection(const IrcServices& services, QObject* parent)
    : QObject(parent), m_services(services), m_lineCapacity(LineAssembler::DefaultCapacity)
{
    m_socket.setObjectName(QStringLiteral("ircSocket"));
    // The kernel's flow control holds back a server that sends faster than it is read.
    m_socket.setReadBufferSize(kReadChunk);
    m_linkTimer.setObjectName(QStringLiteral("linkTimer"));
    m_linkTimer.setInterval(kDefaultLinkInterval);
    connect(&m_socket, &QSslSocket::connected, this, &IrcConnection::onPlainConnected);
    connect(&m_socket, &QSslSocket::encrypted, this, &IrcConnection::onConnected);
    connect(&m_socket, &QSslSocket::sslErrors, this, &IrcConnection::onSslErrors);
    connect(&m_socket, &QSslSocket::readyRead, this, &IrcConnection::onReadyRead);
    connect(&m_socket, &QSslSocket::disconnected, this, &IrcConnection::onDisconnected);
    connect(&m_socket, &QSslSocket::errorOccurred, this, &IrcConnection::onErrorOccurred);
    connect(&m_socket, &QSslSocket::stateChanged, this, &IrcConnection::updateCaption);
    connect(&m_socket, &QSslSocket::bytesWritten, this, &IrcConnection::updateCaption);
    connect(&m_linkTimer, &QTimer::timeout, this, &IrcConnection::onLinkTick);
    connect(&m_services.errorLog, &ErrorLog::firstLineLogged, this, &IrcConnection::updateCaption);
    updateCaption();
}

void IrcConnection::startSupervision()
{
    m_lastSocketState = 0;
    m_keepAliveCount = 0;
    m_linkTimer.start();
}

void IrcConnection::shutdown()
{
    m_linkTimer.stop();
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        abortSocket();
    m_awaitingJoin = false;
}

IrcConnection::~IrcConnection()
{
    QObject::disconnect(&m_socket, nullptr, this, nullptr);
    m_socket.abort();
}

void IrcConnection::setSpotQueue(SpotQueue* queue)
{
    QObject::disconnect(m_roomConnection);
    if (!queue) {
        m_spotSink = nullptr;
        m_hasRoom = nullptr;
        return;
    }
    m_hasRoom = [queue] { return queue->hasRoom(); };
    m_roomConnection = connect(queue, &SpotQueue::roomAvailable, this, &IrcConnection::resumeReading);
    // Like a cluster's, a relay bot's spot is network input: garbage is refused at the queue.
    m_spotSink = [queue, this](const SpotRequest& request) {
        queue->enqueueNetworkSpot(request, m_services.locale);
    };
}

void IrcConnection::setPropagation(Propagation* propagation)
{
    if (!propagation) {
        m_propagationSink = nullptr;
        return;
    }
    m_propagationSink = [propagation](const PropagationReport& report) {
        propagation->updatePropagation(report.sfi, report.a, report.k, report.time, report.source);
    };
}

int IrcConnection::socketStateNumber() const
{
    // The error handler closes the socket at once, so the connection never rests in state 9.
    const int state = tallyburn::socketStateNumber(m_socket.state());
    // Over TLS the link is usable once the handshake is done. Until then it is still being
    // made, so a server that accepts and never answers the handshake is closed like a
    // connection that never completes, instead of holding the link for good.
    if (state == 7 && m_socket.mode() != QSslSocket::UnencryptedMode && !m_socket.isEncrypted())
        return 6;
    return state;
}

QString IrcConnection::socketStateName() const
{
    return tallyburn::socketStateName(socketStateNumber());
}

QString IrcConnection::timeText(const QString& pattern) const
{
    return m_services.textLocale.toString(m_services.clock.utcNow().toUTC(), pattern);
}

void IrcConnection::setConnectShowing(bool showing)
{
    if (m_connectShowing == showing)
        return;
    m_connectShowing = showing;
    Q_EMIT connectShowingChanged(showing);
}

void IrcConnection::abortSocket()
{
    ++m_generation;
    m_held.clear(); // as the socket's own buffer is
    m_closingOurselves = true;
    m_socket.abort();
    m_closingOurselves = false;
}

bool IrcConnection::sendLine(const QByteArray& line)
{
    if (socketStateNumber() != 7)
        return false;
    return m_socket.write(line + kLineEnd) >= 0;
}

void IrcConnection::makeConnection()
{
    if (m_services.parameters.irc.hostName.trimmed().isEmpty()) {
        m_services.messages.showMessage(QStringLiteral("IRC can't connect: No IRC host name specified"));
        return;
    }
    abortSocket();
    if (m_socket.state() != QAbstractSocket::UnconnectedState) {
        m_services.messages.showMessage(QStringLiteral("IRC can't connect while in state ")
                                        + socketStateName());
        return;
    }
    connectToIrc();
}

void IrcConnection::connectToIrc()
{
    const bool tls = m_services.parameters.irc.useTls;
    const std::optional<IrcEndpoint> endpoint =
        ircEndpointOf(m_services.parameters.irc.hostName, tls ? kIrcTlsPort : kIrcPort);
    if (!endpoint) {
        m_services.messages.showMessage(QStringLiteral("Illegal Port"));
        return;
    }
    m_lineBuffer.clear();
    m_held.clear();
    m_discardingLine = false;
    m_floodReported = false;
    m_tlsRefusal.clear();
    // A host that cannot be found or reached is reported through errorOccurred.
    if (tls) {
        QSslConfiguration configuration = m_sslConfiguration;
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        m_socket.setSslConfiguration(configuration);
        m_socket.connectToHostEncrypted(endpoint->host, endpoint->port);
    } else {
        m_socket.connectToHost(endpoint->host, endpoint->port);
    }
    m_keepAliveCount = 0;
    if (!m_linkTimer.isActive())
        m_linkTimer.start();
}

void IrcConnection::connectClicked()
{
    makeConnection();
    updateCaption();
    setConnectShowing(false);
}

void IrcConnection::disconnectClicked()
{
    abortSocket();
    updateCaption();
    setConnectShowing(true);
}

void IrcConnection::disable()
{
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        abortSocket();
    updateCaption();
    setConnectShowing(true);
}

void IrcConnection::transmit(const QString& text)
{
    if (socketStateNumber() != 7 || !m_services.parameters.irc.enabled)
        return;
    Q_EMIT paneLine(text, IrcPaneRole::Transmitted, false);
    sendLine(eightBit(text));
}

void IrcConnection::sendKeyboardLine(const QString& text, bool privately, const QString& privateDest)
{
    const QString& user = m_services.parameters.irc.userName;
    QByteArray line;
    if (text.startsWith(QLatin1String("/CTCP "), Qt::CaseInsensitive)) {
        Q_EMIT paneLine(text, IrcPaneRole::Transmitted, false);
        const QString rest = text.mid(6).trimmed();
        const qsizetype blank = rest.indexOf(u' ');
        if (blank < 0)
            return;
        line = eightBit(QStringLiteral("PRIVMSG ") + rest.left(blank) + QStringLiteral(" :") + u'\x01'
                        + rest.mid(blank + 1).trimmed() + u'\x01');
    } else if (text.startsWith(u'/')) {
        Q_EMIT paneLine(text.mid(1), IrcPaneRole::Transmitted, false);
        line = eightBit(text.mid(1));
    } else if (privately) {
        Q_EMIT paneLine(u'<' + user + u':' + privateDest + QStringLiteral("> ") + text,
                        IrcPaneRole::Transmitted, false);
        line = eightBit(QStringLiteral("PRIVMSG ") + privateDest + QStringLiteral(" :") + text);
    } else {
        Q_EMIT paneLine(u'<' + user + QStringLiteral("> ") + text, IrcPaneRole::Transmitted, false);
        // The spotting channel's name, whatever channel was joined.
        line = eightBit(QStringLiteral("PRIVMSG #cqdx :") + text);
    }
    if (!sendLine(line))
        m_services.errorLog.logError(kWrongState, kKeyboard,
                                     QStringLiteral("not connected (") + socketStateName() + u')');
}

void IrcConnection::updateCaption()
{
    clustertext::CaptionInputs in;
    in.slotCaption = m_services.parameters.irc.hostCaption;
    in.utcNow = m_services.clock.utcNow();
    in.version = versionString();
    in.stateName = socketStateName();
    in.errorsLogged = m_services.errorLog.hasLogged();
    in.programFolder = m_services.programFolder;
    in.locale = m_services.textLocale;
    QString text = clustertext::caption(in);
    if (text == m_caption)
        return;
    m_caption = std::move(text);
    Q_EMIT captionChanged(m_caption);
}

void IrcConnection::onPlainConnected()
{
    // Over TLS the registration waits for the handshake (encrypted()).
    if (m_socket.mode() == QSslSocket::UnencryptedMode)
        onConnected();
    else
        updateCaption();
}

void IrcConnection::onSslErrors(const QList<QSslError>& errors)
{
    // Never ignored: the handshake fails, and the error handler closes the link and shows why.
    QStringList reasons;
    for (const QSslError& error : errors)
        reasons << error.errorString();
    m_tlsRefusal = QStringLiteral("TLS refused: the certificate of ") + m_services.parameters.irc.hostName
                   + QStringLiteral(" could not be verified (") + reasons.join(QStringLiteral("; "))
                   + QStringLiteral("); nothing was sent");
}

void IrcConnection::onConnected()
{
    setConnectShowing(false);
    updateCaption();
    const IrcFields& irc = m_services.parameters.irc;
    Q_EMIT paneLine(QStringLiteral("Connected to ") + irc.hostName + QStringLiteral(" @ ")
                        + timeText(QStringLiteral("dd-MMM-yyyy hhmm")),
                    IrcPaneRole::Status, false);
    // A handler of that line may have closed the socket; then nothing more goes out.
    if (socketStateNumber() != 7)
        return;
    sendLine(QByteArrayLiteral("PASS ") + eightBit(irc.password));
    sendLine(QByteArrayLiteral("NICK ") + eightBit(irc.userName));
    sendLine(QByteArrayLiteral("USER ") + eightBit(irc.userName) + QByteArrayLiteral(" host server :")
             + eightBit(irc.firstName));
    m_lineBuffer.clear();
    m_discardingLine = false;
    m_awaitingJoin = true;
}

IrcLineContext IrcConnection::lineContext() const
{
    const ParameterSet& p = m_services.parameters;
    IrcLineContext context;
    context.parse.now = m_services.clock.utcNow();
    context.parse.myCallsign = p.myCallsign;
    context.parse.operatorLocationName = p.operatorLocationName();
    context.parse.network = p.irc.channel;
    context.parse.bands = &m_services.bands;
    context.parse.locale = &m_services.locale;
    context.parse.originOf = m_originOf;
    context.bots.nicks = p.irc.botNicks;
    context.bots.callsignPrefix = p.irc.botCallsign;
    return context;
}

void IrcConnection::onReadyRead()
{
    updateCaption();
    // Until the lines held back are handled, the rest stays in the socket.
    if (!m_held.isEmpty())
        return;
    readAvailable();
}

void IrcConnection::readAvailable()
{
    // What the server sent before it closed the link is read as well: those lines, and the
    // spots in them, reached the program. After our own close the socket holds nothing.
    while (m_socket.bytesAvailable() > 0) {
        const QByteArray chunk = m_socket.read(kReadChunk);
        if (chunk.isEmpty() || !handleBytes(chunk))
            return;
    }
}

void IrcConnection::resumeReading()
{
    if (m_held.isEmpty())
        return;
    const QByteArray held = std::exchange(m_held, QByteArray());
    if (handleBytes(held))
        readAvailable();
}

bool IrcConnection::handleBytes(const QByteArray& bytes)
{
    const quint64 generation = m_generation;
    const IrcLineContext context = lineContext();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char byte = bytes[i];
        if (byte == '\a') {
            Q_EMIT bellRung();
        } else if (byte == '\n') {
            // Only the carriage return ends a line.
        } else if (byte == '\r') {
            if (m_discardingLine) {
                m_discardingLine = false;
                continue;
            }
            // Each line gives at most one spot, so room for one is enough to take it.
            if (m_hasRoom && !m_hasRoom()) {
                m_held = bytes.mid(i);
                return false;
            }
            const QByteArray line = std::exchange(m_lineBuffer, QByteArray());
            if (!handleLine(line, context)) {
                // The rest of this arrival goes with the failing line.
                return generation == m_generation;
            }
        } else if (!m_discardingLine) {
            if (m_lineBuffer.size() >= m_lineCapacity) {
                // No server sends such a line; a piece of it could pass for a command.
                m_lineBuffer.clear();
                m_discardingLine = true;
                if (!m_floodReported) {
                    m_floodReported = true;
                    m_services.errorLog.logError(
                        kLineTooLong, kDataArrival,
                        QStringLiteral("the IRC server sent more than %1 characters without a line end; "
                                       "such a line is dropped")
                            .arg(m_lineCapacity));
                }
            } else {
                m_lineBuffer.append(byte);
            }
        }
        // A handler (a pane line, a sink) may have closed or replaced the connection.
        if (generation != m_generation)
            return false;
    }
    return true;
}

bool IrcConnection::handleLine(const QByteArray& bytes, const IrcLineContext& context)
{
    const QString line = QString::fromLatin1(bytes);
    Q_EMIT lineReceived(line);
    if (m_awaitingJoin && line.contains(QLatin1String("MOTD"))) {
        m_awaitingJoin = false;
        sendLine(QByteArrayLiteral("JOIN :#") + eightBit(m_services.parameters.irc.channel));
    }
    const IrcLineOutcome out = interpretIrcLine(line, context);
    if (out.failed()) {
        reportLineFailure(out.failure, out.stage, bytes);
        return false;
    }
    if (out.reply)
        sendLine(*out.reply);
    if (out.spot && m_spotSink)
        m_spotSink(*out.spot);
    if (out.propagation && m_propagationSink)
        m_propagationSink(*out.propagation);
    if (!out.paneText.isEmpty())
        Q_EMIT paneLine(out.paneText, out.role, out.colorCodes);
    return true;
}

void IrcConnection::reportLineFailure(const QString& failure, IrcLineStage stage, const QByteArray& line)
{
    m_services.errorLog.logError(kTypeMismatch, kDataArrival, failure);
    m_services.errorLog.logEvent(QStringLiteral("  %1 ").arg(int(stage))
                                 + QString::fromLatin1(line.left(200)));
    m_lineBuffer.clear();
}

void IrcConnection::onDisconnected()
{
    if (m_closingOurselves)
        return;
    m_awaitingJoin = false;
    // Lines that wait for room are kept apart from the socket, which the next connection
    // empties; they are handled before anything the next connection brings.
    const bool wasHeld = !m_held.isEmpty();
    m_held += m_socket.readAll();
    updateCaption();
    setConnectShowing(true);
    Q_EMIT paneLine(QStringLiteral("Connection closed by ") + m_services.parameters.irc.hostName
                        + QStringLiteral(" @ ") + timeText(QStringLiteral("dd-MMM-yyyy hhmm")),
                    IrcPaneRole::Status, false);
    // Nothing waited for room when the link closed: what the socket still held goes now.
    if (!wasHeld)
        resumeReading();
}

void IrcConnection::onErrorOccurred(QAbstractSocket::SocketError error)
{
    // Qt reports the peer's close as an error as well; it is handled as the close it is.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    const QString description =
        m_tlsRefusal.isEmpty() ? m_socket.errorString() : std::exchange(m_tlsRefusal, QString());
    const bool supervised = m_linkTimer.isActive();
    m_linkTimer.stop();
    m_keepAliveCount = 0;
    m_awaitingJoin = false;
    abortSocket();
    setConnectShowing(true);
    updateCaption();
    QString line =
        clustertext::socketErrorLine(description, m_services.clock.utcNow(), m_services.textLocale);
    if (line.endsWith(QLatin1String("\r\n")))
        line.chop(2);
    Q_EMIT paneLine(line, IrcPaneRole::ErrorMessage, false);
    if (supervised)
        m_linkTimer.start();
}

void IrcConnection::onLinkTick()
{
    const int state = socketStateNumber();
    const IrcFields& irc = m_services.parameters.irc;
    switch (state) {
    case 0:
        // What the closed link sent is handled first: a new connection would drop it.
        if (irc.enabled && irc.autoConnect && m_held.isEmpty()) {
            makeConnection();
            updateCaption();
            setConnectShowing(false);
        }
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
        // No progress for a whole tick.
        if (state == m_lastSocketState)
            abortSocket();
        break;
    case 7:
        if (++m_keepAliveCount > kKeepAliveLimit) {
            m_keepAliveCount = 0;
            sendLine(QByteArray());
        }
        break;
    default:
        abortSocket();
        break;
    }
    m_lastSocketState = state;
}

} // namespace tallyburn
