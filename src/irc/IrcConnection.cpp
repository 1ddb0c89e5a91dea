#include "irc/IrcConnection.h"

#include "cluster/ClusterTexts.h"
#include "cluster/SocketStateName.h"
#include "cluster/parsing/LineAssembler.h"
#include "cluster/parsing/Propagation.h"
#include "common/Clock.h"
#include "common/ErrorLog.h"
#include "common/UserMessages.h"
#include "common/Version.h"
#include "config/ParameterSet.h"
#include "spots/SpotQueue.h"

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

std::optional<IrcEndpoint> ircEndpointOf(const QString& hostSetting)
{
    const QString setting = hostSetting.trimmed();
    QString host = setting;
    QString portText;
    if (setting.startsWith(u'[')) {
        const qsizetype close = setting.indexOf(u']');
        if (close < 0)
            return IrcEndpoint{setting};
        host = setting.mid(1, close - 1);
        const QString after = setting.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(u':'))
                return std::nullopt;
            portText = after.mid(1);
        }
    } else if (setting.count(u':') == 1) {
        const qsizetype colon = setting.indexOf(u':');
        host = setting.left(colon);
        portText = setting.mid(colon + 1);
    }
    IrcEndpoint endpoint{host};
    if (!portText.isNull()) {
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            return std::nullopt;
        endpoint.port = quint16(port);
    }
    return endpoint;
}

IrcConnection::IrcConnection(const IrcServices& services, QObject* parent)
    : QObject(parent), m_services(services), m_lineCapacity(LineAssembler::DefaultCapacity)
{
    m_socket.setObjectName(QStringLiteral("ircSocket"));
    // The kernel's flow control holds back a server that sends faster than it is read.
    m_socket.setReadBufferSize(kReadChunk);
    m_linkTimer.setObjectName(QStringLiteral("linkTimer"));
    m_linkTimer.setInterval(kDefaultLinkInterval);
    connect(&m_socket, &QTcpSocket::connected, this, &IrcConnection::onConnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &IrcConnection::onReadyRead);
    connect(&m_socket, &QTcpSocket::disconnected, this, &IrcConnection::onDisconnected);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &IrcConnection::onErrorOccurred);
    connect(&m_socket, &QTcpSocket::stateChanged, this, &IrcConnection::updateCaption);
    connect(&m_socket, &QTcpSocket::bytesWritten, this, &IrcConnection::updateCaption);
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
    if (!queue) {
        m_spotSink = nullptr;
        return;
    }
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
    return tallyburn::socketStateNumber(m_socket.state());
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
    m_closingOurselves = true;
    m_socket.abort();
    m_closingOurselves = false;
}

bool IrcConnection::sendLine(const QByteArray& line)
{
    if (m_socket.state() != QAbstractSocket::ConnectedState)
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
    const std::optional<IrcEndpoint> endpoint = ircEndpointOf(m_services.parameters.irc.hostName);
    if (!endpoint) {
        m_services.messages.showMessage(QStringLiteral("Illegal Port"));
        return;
    }
    m_lineBuffer.clear();
    m_discardingLine = false;
    m_floodReported = false;
    // A host that cannot be found or reached is reported through errorOccurred.
    m_socket.connectToHost(endpoint->host, endpoint->port);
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
    if (m_socket.state() != QAbstractSocket::ConnectedState || !m_services.parameters.irc.enabled)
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

void IrcConnection::onConnected()
{
    setConnectShowing(false);
    updateCaption();
    const IrcFields& irc = m_services.parameters.irc;
    Q_EMIT paneLine(QStringLiteral("Connected to ") + irc.hostName + QStringLiteral(" @ ")
                        + timeText(QStringLiteral("dd-MMM-yyyy hhmm")),
                    IrcPaneRole::Status, false);
    // A handler of that line may have closed the socket; then nothing more goes out.
    if (m_socket.state() != QAbstractSocket::ConnectedState)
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
    const quint64 generation = m_generation;
    const IrcLineContext context = lineContext();
    while (m_socket.bytesAvailable() > 0) {
        if (m_socket.state() != QAbstractSocket::ConnectedState) {
            m_socket.skip(m_socket.bytesAvailable());
            return;
        }
        const QByteArray chunk = m_socket.read(kReadChunk);
        if (chunk.isEmpty())
            return;
        for (const char byte : chunk) {
            if (byte == '\a') {
                Q_EMIT bellRung();
            } else if (byte == '\n') {
                // Only the carriage return ends a line.
            } else if (byte == '\r') {
                if (m_discardingLine) {
                    m_discardingLine = false;
                    continue;
                }
                const QByteArray line = m_lineBuffer;
                m_lineBuffer.clear();
                if (!handleLine(line, context))
                    break;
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
                return;
        }
        if (generation != m_generation)
            return;
    }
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
    updateCaption();
    setConnectShowing(true);
    Q_EMIT paneLine(QStringLiteral("Connection closed by ") + m_services.parameters.irc.hostName
                        + QStringLiteral(" @ ") + timeText(QStringLiteral("dd-MMM-yyyy hhmm")),
                    IrcPaneRole::Status, false);
}

void IrcConnection::onErrorOccurred(QAbstractSocket::SocketError error)
{
    // Qt reports the peer's close as an error as well; it is handled as the close it is.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    const QString description = m_socket.errorString();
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
        if (irc.enabled && irc.autoConnect) {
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
