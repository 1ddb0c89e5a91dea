/*
 * Plays a scripted IRC client: one connection sends the registration at once, and arriving bytes
 * are cut into lines that tests search afterwards.
 */
#include "support/IrcTestBot.h"

namespace tallyburn::test {

IrcTestBot::IrcTestBot(QByteArray nick, QObject* parent) : QObject(parent), m_nick(std::move(nick))
{
    connect(&m_socket, &QTcpSocket::readyRead, this, &IrcTestBot::onReadyRead);
}

void IrcTestBot::connectTo(quint16 port, const QByteArray& password)
{
    // Cleared so that isRegistered() waits for this connection's own 001 reply; lines already
    // collected stay.
    m_registered = false;
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    // QTcpSocket buffers these bytes until the connection stands, so no wait is needed here.
    m_socket.write("PASS " + password + "\r\nNICK " + m_nick + "\r\nUSER " + m_nick.toLower()
                   + " 0 * :Test bot\r\n");
}

bool IrcTestBot::hasLineContaining(const QByteArray& text) const
{
    for (const QByteArray& line : m_lines) {
        if (line.contains(text))
            return true;
    }
    return false;
}

void IrcTestBot::onReadyRead()
{
    // A read may end mid-line; the unfinished tail waits here for its "\r\n".
    m_pending += m_socket.readAll();
    qsizetype end = 0;
    while ((end = m_pending.indexOf("\r\n")) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 2);
        m_lines.append(line);
        if (line.startsWith("PING "))
            m_socket.write("PONG " + line.mid(5) + "\r\n");
        else if (line.contains(" 001 "))
            m_registered = true;
    }
}

} // namespace tallyburn::test
