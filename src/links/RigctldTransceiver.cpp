#include "links/RigctldTransceiver.h"

#include "common/LocaleInfo.h"

#include <QLocale>

#include <cmath>

namespace tallyburn {

namespace {

// A line of rigctld's short protocol is a few characters; anything longer is no rigctld.
constexpr qsizetype kLongestLine = 256;

} // namespace

RigctldTransceiver::RigctldTransceiver(const LocaleInfo& locale, QObject* parent)
    : QObject(parent), m_locale(locale)
{
    m_pollTimer.setInterval(PollIntervalMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &RigctldTransceiver::poll);
    m_answerTimer.setSingleShot(true);
    m_answerTimer.setInterval(AnswerTimeoutMs);
    connect(&m_answerTimer, &QTimer::timeout, this, &RigctldTransceiver::fail);
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(RetryIntervalMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &RigctldTransceiver::connectNow);
    connect(&m_socket, &QTcpSocket::connected, this, &RigctldTransceiver::onConnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &RigctldTransceiver::onReadyRead);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] { fail(); });
    connect(&m_socket, &QTcpSocket::disconnected, this, &RigctldTransceiver::fail);
}

RigctldTransceiver::~RigctldTransceiver()
{
    // The socket closing as it goes must not reach members already gone.
    disconnect(&m_socket, nullptr, this, nullptr);
    m_socket.abort();
}

void RigctldTransceiver::start(const QString& host, quint16 port)
{
    m_host = host;
    m_port = port;
    m_running = true;
    connectNow();
}

void RigctldTransceiver::stop()
{
    m_running = false;
    m_retryTimer.stop();
    fail();
}

void RigctldTransceiver::connectNow()
{
    if (!m_running)
        return;
    m_buffer.clear();
    m_pending.clear();
    // A host that does not answer the connection counts as not answering a command.
    m_answerTimer.start();
    m_socket.connectToHost(m_host, m_port);
}

void RigctldTransceiver::onConnected()
{
    m_answerTimer.stop();
    poll();
    m_pollTimer.start();
}

void RigctldTransceiver::fail()
{
    // Called again by the socket's own signals while it is taken down.
    const QSignalBlocker blocker(m_socket);
    m_pollTimer.stop();
    m_answerTimer.stop();
    m_pending.clear();
    m_buffer.clear();
    m_socket.abort();
    setUp(false);
    if (m_running && !m_retryTimer.isActive())
        m_retryTimer.start();
}

void RigctldTransceiver::setUp(bool up)
{
    if (m_up == up)
        return;
    m_up = up;
    if (!up) {
        m_frequency.clear();
        m_mode.clear();
    }
    Q_EMIT linkChanged(up);
    Q_EMIT readoutChanged();
}

void RigctldTransceiver::send(const QByteArray& command, Ask ask, int lines)
{
    m_pending.push_back({ask, lines});
    m_socket.write(command);
    if (!m_answerTimer.isActive())
        m_answerTimer.start();
}

void RigctldTransceiver::poll()
{
    if (m_socket.state() != QAbstractSocket::ConnectedState || !m_pending.empty())
        return;
    if (m_tune) {
        // "F" and "M" answer one report line each.
        const QList<QByteArray> commands = m_tune->split('\n');
        m_tune.reset();
        for (const QByteArray& command : commands) {
            if (!command.isEmpty())
                send(command + '\n', Ask::Set, 1);
        }
    }
    send("f\n", Ask::Frequency, 1);
    send("m\n", Ask::Mode, 2);
}

void RigctldTransceiver::onReadyRead()
{
    m_buffer += m_socket.readAll();
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromLatin1(m_buffer.left(end)).trimmed();
        m_buffer.remove(0, end + 1);
        onLine(line);
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            return;
    }
    if (m_buffer.size() > kLongestLine)
        fail();
}

void RigctldTransceiver::onLine(const QString& line)
{
    if (m_pending.empty())
        return; // nothing was asked: not ours to read
    Pending& pending = m_pending.front();
    const bool report = line.startsWith(QLatin1String("RPRT "));
    if (report && pending.ask != Ask::Set) {
        // The radio did not answer rigctld: as good as switched off.
        const Ask ask = pending.ask;
        m_pending.pop_front();
        if (ask == Ask::Frequency)
            setUp(false);
    } else if (pending.ask == Ask::Frequency) {
        m_pending.pop_front();
        bool ok = false;
        const double hz = line.toDouble(&ok);
        if (ok && hz > 0) {
            QString text = QString::number(hz / 1000.0, 'f', 2);
            text.replace(u'.', m_locale.decimalSeparator());
            const bool changed = text != m_frequency;
            m_frequency = text;
            if (!m_up)
                setUp(true);
            else if (changed)
                Q_EMIT readoutChanged();
        }
    } else if (pending.ask == Ask::Mode) {
        // The mode, then the passband.
        const bool changed = pending.linesLeft == 2 && line != m_mode;
        if (changed)
            m_mode = line;
        if (--pending.linesLeft == 0)
            m_pending.pop_front();
        if (changed && m_up)
            Q_EMIT readoutChanged();
    } else {
        // A refused "M" leaves the frequency set: nothing more to do.
        m_pending.pop_front();
    }
    // A handler of the signals above may have stopped the link meanwhile.
    if (m_pending.empty())
        m_answerTimer.stop();
    else if (m_socket.state() == QAbstractSocket::ConnectedState)
        m_answerTimer.start();
}

void RigctldTransceiver::tune(const QString& frequencyText, const QString& mode)
{
    if (!m_up)
        return;
    const std::optional<double> kHz = kilohertzOf(frequencyText);
    if (!kHz || *kHz <= 0 || *kHz > 1e8)
        return;
    QByteArray commands = "F " + QByteArray::number(std::llround(*kHz * 1000.0)) + '\n';
    if (const std::optional<QString> rig = rigMode(mode.trimmed().toUpper(), *kHz))
        commands += "M " + rig->toLatin1() + " 0\n";
    m_tune = commands;
    poll();
}

std::optional<double> RigctldTransceiver::kilohertzOf(const QString& frequencyText) const
{
    // The grid writes the operator's decimal separator and drops its thousands separators
    // before it tunes; a cluster pane hands on the node's text, which always has a point. So
    // either is the decimal separator here, and nothing groups thousands: read as a number of
    // the operator's notation, "14025.5" would be 140255 kHz where the separator is a comma.
    QString plain = frequencyText.trimmed();
    plain.replace(m_locale.decimalSeparator(), u'.');
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double kHz = c.toDouble(plain, &ok);
    if (!ok || !std::isfinite(kHz))
        return std::nullopt;
    return kHz;
}

std::optional<QString> RigctldTransceiver::rigMode(const QString& spotMode, double kHz)
{
    if (spotMode == u"CW" || spotMode == u"USB" || spotMode == u"LSB" || spotMode == u"RTTY"
        || spotMode == u"AM" || spotMode == u"FM")
        return spotMode;
    if (spotMode == u"SSB")
        return kHz < 10000.0 ? QStringLiteral("LSB") : QStringLiteral("USB");
    if (spotMode == u"PSK" || spotMode == u"MFSK")
        return QStringLiteral("PKTUSB");
    return std::nullopt;
}

} // namespace tallyburn
