#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpSocket>

namespace tallyburn::test {

// A second IRC client in the tests, standing in for a relay bot or a chatting station: it
// registers with a nick, answers the server's PING, joins channels and says lines there.
class IrcTestBot : public QObject {
    Q_OBJECT
public:
    explicit IrcTestBot(QByteArray nick, QObject* parent = nullptr);

    // Connects and registers; wait for isRegistered() afterwards.
    void connectTo(quint16 port, const QByteArray& password = QByteArrayLiteral("lanmor"));
    bool isRegistered() const { return m_registered; }
    void join(const QByteArray& channel) { sendRaw("JOIN " + channel + "\r\n"); }
    void say(const QByteArray& target, const QByteArray& text)
    {
        sendRaw("PRIVMSG " + target + " :" + text + "\r\n");
    }
    void sendRaw(const QByteArray& bytes) { m_socket.write(bytes); }
    // Every line received, without its line end.
    const QList<QByteArray>& lines() const { return m_lines; }
    bool hasLineContaining(const QByteArray& text) const;

private:
    void onReadyRead();

    QByteArray m_nick;
    QTcpSocket m_socket;
    QByteArray m_pending;
    QList<QByteArray> m_lines;
    bool m_registered = false;
};

} // namespace tallyburn::test
