#include "cluster/ClusterConnection.h"

#include "cluster/SocketStateName.h"
#include "cluster/TelnetPort.h"
#include "common/Clock.h"
#include "common/ErrorLog.h"
#include "common/UserMessages.h"
#include "common/Version.h"
#include "config/ParameterSet.h"
#include "macros/ExpansionEngine.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace tallyburn {

namespace {

constexpr int kInternalError = 51;
const QString kMakeConnection = QStringLiteral("ClusterUI.MakeConnection");

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// Login and transmitted text is 8-bit: the expansion writes control codes as U+0000-U+00FF.
QByteArray eightBit(const QString& text)
{
    return text.toLatin1();
}

QString describe(const std::exception& e)
{
    return QString::fromLocal8Bit(e.what());
}

// Marks the time a message to the operator may be up: a message box runs its own event loop,
// in which the link timer goes on ticking.
class OperatorWait {
public:
    explicit OperatorWait(int& count) : m_count(count) { ++m_count; }
    ~OperatorWait() { --m_count; }
    OperatorWait(const OperatorWait&) = delete;
    OperatorWait& operator=(const OperatorWait&) = delete;

private:
    int& m_count;
};

} // namespace

ClusterConnection::ClusterConnection(int slot, const ClusterServices& services, QObject* parent)
    : QObject(parent), m_slot(slot), m_services(services)
{
    m_socket.setObjectName(QStringLiteral("clusterSocket"));
    m_socket.setReadBufferSize(kReadChunk);
    m_linkTimer.setObjectName(QStringLiteral("linkTimer"));
    m_linkTimer.setInterval(kDefaultLinkInterval);

    connect(&m_socket, &QTcpSocket::connected, this, &ClusterConnection::sendLogin);
    connect(&m_socket, &QTcpSocket::readyRead, this, &ClusterConnection::onReadyRead);
    connect(&m_socket, &QTcpSocket::disconnected, this, &ClusterConnection::onDisconnected);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &ClusterConnection::onErrorOccurred);
    connect(&m_socket, &QTcpSocket::stateChanged, this, &ClusterConnection::updateCaption);
    connect(&m_socket, &QTcpSocket::bytesWritten, this, &ClusterConnection::updateCaption);
    connect(&m_linkTimer, &QTimer::timeout, this, &ClusterConnection::onLinkTick);
    // The error note appears in the caption as soon as the first line is logged.
    connect(&m_services.errorLog, &ErrorLog::firstLineLogged, this, &ClusterConnection::updateCaption);
}

ClusterConnection::~ClusterConnection()
{
    // The socket is destroyed after this body; its last signals must not reach members
    // that are already gone.
    QObject::disconnect(&m_socket, nullptr, this, nullptr);
    m_socket.abort();
}

const ClusterRow& ClusterConnection::row() const
{
    return m_services.parameters.clusters[static_cast<std::size_t>(m_slot)];
}

int ClusterConnection::socketStateNumber() const
{
    // The error handler closes the socket at once, so the connection never rests in state 9.
    return tallyburn::socketStateNumber(m_socket.state());
}

QString ClusterConnection::socketStateName() const
{
    return tallyburn::socketStateName(socketStateNumber());
}

void ClusterConnection::setConnectShowing(bool showing)
{
    if (m_connectShowing == showing)
        return;
    m_connectShowing = showing;
    Q_EMIT connectShowingChanged(showing);
}

void ClusterConnection::abortSocket()
{
    ++m_generation;
    m_linkUp = false;
    m_held.clear(); // as the socket's own buffer is
    // Our own close is no "closed by the peer": that handler must not run for it.
    m_closingOurselves = true;
    m_socket.abort();
    m_closingOurselves = false;
}

void ClusterConnection::open()
{
    if (m_open)
        return;
    m_open = true;
    m_link.reset();
    Q_EMIT openChanged(true);
    updateCaption();
}

void ClusterConnection::close()
{
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        abortSocket();
    m_linkTimer.stop();
    m_link.reset();
    m_outage = m_outageLogged = false;
    setConnectShowing(true);
    updateCaption();
    if (m_open) {
        m_open = false;
        Q_EMIT openChanged(false);
    }
}

void ClusterConnection::makeConnection()
{
    m_link.enterIdle();
    abortSocket();
    if (m_socket.state() != QAbstractSocket::UnconnectedState) {
        const OperatorWait wait(m_operatorWaits);
        m_services.messages.showMessage(clustertext::cantConnect(socketStateName()));
        return;
    }
    const QString host = row().hostName;
    const std::optional<quint16> port = telnetPort(row().hostPort);
    if (!port) {
        const OperatorWait wait(m_operatorWaits);
        m_services.messages.showMessage(QString::fromLatin1(clustertext::kIllegalPort));
        return;
    }
    // A host that cannot be found or reached is reported through errorOccurred.
    m_socket.connectToHost(host, *port);
    m_link.connectionStarted();
    if (!m_linkTimer.isActive())
        m_linkTimer.start();
}

void ClusterConnection::connectClicked()
{
    makeConnection();
    updateCaption();
    // Disconnect shows whether or not the attempt got under way: the supervisor retries it.
    setConnectShowing(false);
}

void ClusterConnection::disconnectClicked()
{
    abortSocket();
    updateCaption();
    setConnectShowing(true);
    // The supervisor keeps running and brings the link back at its next action.
}

void ClusterConnection::sendLine(const QByteArray& line)
{
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        return;
    m_socket.write(line + kLineEnd);
}

void ClusterConnection::sendLoginLine(const QString& expanded)
{
    // "-" stands for a node that wants an empty line where the field would go.
    sendLine(expanded == QStringLiteral("-") ? QByteArray() : eightBit(expanded));
}

void ClusterConnection::sendLogin()
{
    m_linkUp = true;
    Q_EMIT connected();
    setConnectShowing(false);
    updateCaption();
    if (m_outage) {
        m_outage = m_outageLogged = false;
        Q_EMIT statusLine(
            clustertext::reconnectedLine(row().hostName, m_services.clock.utcNow(), m_services.locale));
    }

    // An expansion error shows a message box, and its event loop may let this socket close or
    // a new attempt start; whatever was left of this login then belongs to nobody.
    const quint64 generation = m_generation;
    const auto stillOurs = [this, generation] {
        return generation == m_generation && m_socket.state() == QAbstractSocket::ConnectedState;
    };

    ExpansionEngine& expansion = m_services.expansion;
    const OperatorWait wait(m_operatorWaits);
    const QString user = expansion.expandParameter(clustertext::usernameParameter(m_slot), row().userName);
    if (!stillOurs())
        return;
    if (!user.isEmpty()) {
        sendLoginLine(user);
        const QString password = expansion.expandParameter(clustertext::passwordParameter(m_slot),
                                                           row().password, ExpansionEngine::Secrecy::Secret);
        if (!stillOurs())
            return;
        if (!password.isEmpty())
            sendLoginLine(password);
    }
    const QString command = expansion.expandParameter(clustertext::commandParameter(m_slot), row().hostCmd);
    if (!stillOurs())
        return;
    if (!command.isEmpty())
        sendLoginLine(command);

    m_link.loggedIn();
}

void ClusterConnection::transmit(const QString& text)
{
    if (m_socket.state() != QAbstractSocket::ConnectedState || !row().enabled)
        return;
    Q_EMIT textTransmitted(text);
    // The echo may have run a handler that closed the socket.
    sendLine(eightBit(text));
}

void ClusterConnection::transmitUnechoed(const QString& text)
{
    if (m_socket.state() != QAbstractSocket::ConnectedState || !row().enabled)
        return;
    sendLine(eightBit(text));
}

void ClusterConnection::updateCaption()
{
    clustertext::CaptionInputs in;
    in.slotCaption = row().hostCaption;
    in.utcNow = m_services.clock.utcNow();
    in.version = versionString();
    in.stateName = socketStateName();
    in.errorsLogged = m_services.errorLog.hasLogged();
    in.programFolder = m_services.programFolder;
    in.locale = m_services.locale;
    QString text = clustertext::caption(in);
    if (text == m_caption)
        return;
    m_caption = std::move(text);
    Q_EMIT captionChanged(m_caption);
}

void ClusterConnection::touchLink()
{
    m_link.touch();
}

void ClusterConnection::onReadyRead()
{
    updateCaption();
    // Until the handler has taken what it left, the rest stays in the socket.
    if (!m_held.isEmpty())
        return;
    // What the node sent before it closed the link is read as well: those lines reached the
    // program. After our own close the socket holds nothing.
    while (m_socket.bytesAvailable() > 0) {
        const QByteArray chunk = m_socket.read(kReadChunk);
        if (chunk.isEmpty() || !handOn(chunk))
            return;
    }
}

bool ClusterConnection::handOn(const QByteArray& bytes)
{
    if (!m_incoming)
        return true;
    const quint64 generation = m_generation;
    qsizetype taken = bytes.size();
    // The handler is handed in from outside; what it throws must not unwind through Qt's
    // event loop, which does not support that. The rest waits in the socket for the next
    // readyRead.
    try {
        taken = m_incoming(bytes);
    } catch (const std::exception& e) {
        m_services.errorLog.logError(kInternalError, QStringLiteral("ClusterUI.Winsock_DataArrival"),
                                     describe(e));
        return false;
    }
    // The handler may have closed or replaced the connection.
    if (generation != m_generation)
        return false;
    if (taken >= bytes.size())
        return true;
    m_held = bytes.mid(std::max<qsizetype>(taken, 0));
    return false;
}

void ClusterConnection::resumeReading()
{
    if (m_held.isEmpty())
        return;
    const QByteArray held = std::exchange(m_held, QByteArray());
    if (handOn(held))
        onReadyRead();
}

void ClusterConnection::onDisconnected()
{
    if (m_closingOurselves)
        return;
    updateCaption();
    setConnectShowing(true);
    if (m_linkUp)
        linkDropped(
            clustertext::linkClosedLine(row().hostName, m_services.clock.utcNow(), m_services.locale));
}

void ClusterConnection::onErrorOccurred(QAbstractSocket::SocketError error)
{
    // Qt reports the peer's close as an error as well, sometimes before the socket has gone
    // to "closed"; it is handled as the close it is, whichever of the two comes first.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        if (m_closingOurselves || !m_linkUp)
            return;
        updateCaption();
        setConnectShowing(true);
        linkDropped(
            clustertext::linkClosedLine(row().hostName, m_services.clock.utcNow(), m_services.locale));
        return;
    }
    const QString description = m_socket.errorString();
    const bool wasUp = m_linkUp;
    if (!m_linkTimer.isActive())
        m_linkTimer.start();
    abortSocket();
    setConnectShowing(true);
    updateCaption();
    Q_EMIT errorMessageLine(
        clustertext::socketErrorLine(description, m_services.clock.utcNow(), m_services.locale));
    if (wasUp)
        linkDropped(QString());
    else if (m_outage)
        noteReconnectionFailed(static_cast<int>(error), description);
}

void ClusterConnection::linkDropped(const QString& paneLine)
{
    m_linkUp = false;
    m_link.enterIdle();
    m_outage = true;
    m_outageLogged = false;
    // Restarted, so that the first attempt comes a whole interval after the drop: a node that
    // restarts takes some seconds, and a tick that happened to fall just after the close would
    // find it still away.
    m_linkTimer.start();
    if (!paneLine.isEmpty())
        Q_EMIT errorMessageLine(paneLine);
}

void ClusterConnection::noteReconnectionFailed(int number, const QString& reason)
{
    if (m_outageLogged)
        return;
    m_outageLogged = true;
    m_services.errorLog.logError(number, kMakeConnection,
                                 QStringLiteral("cluster %1 lost its link to %2 port %3 and cannot connect "
                                                "again (%4); it tries again every minute")
                                     .arg(m_slot)
                                     .arg(row().hostName)
                                     .arg(row().hostPort.value_or(0))
                                     .arg(reason));
}

void ClusterConnection::onLinkTick()
{
    // A message box of this connection is waiting for the operator. Acting now would stack
    // one box on another every minute for as long as nobody answers.
    if (m_operatorWaits > 0)
        return;
    // The node sent more than the program could take yet: the link is as alive as it gets.
    if (!m_held.isEmpty())
        m_link.touch();
    switch (m_link.tick()) {
    case LinkSupervisor::Action::None:
        break;
    case LinkSupervisor::Action::Reconnect:
        // An attempt of the last tick that is still on its way has failed as surely as one
        // the node refused.
        if (m_outage && m_socket.state() != QAbstractSocket::UnconnectedState && !m_linkUp)
            noteReconnectionFailed(static_cast<int>(QAbstractSocket::SocketTimeoutError),
                                   QStringLiteral("no answer within a minute"));
        makeConnection();
        break;
    case LinkSupervisor::Action::KeepAlive:
        // A keep-alive that cannot go out is no matter: the probe's time limit still runs.
        sendLine(QByteArray());
        break;
    }
}

} // namespace tallyburn
