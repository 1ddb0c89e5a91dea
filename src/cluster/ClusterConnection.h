#pragma once

#include "cluster/ClusterServices.h"
#include "cluster/ClusterTexts.h"
#include "cluster/LinkSupervisor.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace tallyburn {

struct ClusterRow;

// The Telnet connection of one cluster slot (0-3): its socket, the login, the lines sent to
// the node, the window caption, which of Connect and Disconnect shows, and the link
// supervisor that keeps the link alive and brings it back.
//
// Received bytes go, as they come and 8-bit as they are, to the incoming-text handler (the
// line parser). The parser calls touchLink() when text arrives. Windows follow the signals;
// the connection knows no widget.
//
// The handler may take fewer bytes than it was handed (the spot queue is full). The
// connection then keeps the rest of that one chunk and reads nothing more until
// resumeReading(): the socket's capped buffer fills and TCP flow control holds the node
// back, and no line is lost or reordered.
//
// Every close here is abort(): the socket is closed when the call returns, with nothing left
// lingering, so a reconnection never finds it half-closed.
//
// A link that goes down by itself (the node closes it, or the socket fails) is seen at once:
// the caption and the buttons follow, the receive pane gets a line, and the supervisor falls
// back to Idle, so that the next tick, a full interval after the drop, connects again. A node
// that restarts within that minute is back without a word in the error log; only a
// reconnection that fails is logged, once for each outage.
class ClusterConnection : public QObject {
    Q_OBJECT
public:
    // Returns how many of the bytes it took, from the front.
    using IncomingTextHandler = std::function<qsizetype(const QByteArray& bytes)>;

    static constexpr int kDefaultLinkInterval = 60000; // ms, one supervisor tick
    // The largest piece handed on at once, and the most the socket buffers before the
    // kernel's flow control holds the node back: a flooding node cannot grow memory.
    static constexpr qint64 kReadChunk = 64 * 1024;

    ClusterConnection(int slot, const ClusterServices& services, QObject* parent = nullptr);
    ~ClusterConnection() override;

    int clusterIndex() const { return m_slot; }
    void setIncomingTextHandler(IncomingTextHandler handler) { m_incoming = std::move(handler); }
    // Tests shorten the minute.
    void setLinkInterval(int ms) { m_linkTimer.setInterval(ms); }
    int linkInterval() const { return m_linkTimer.interval(); }

    // The slot's window was opened (the slot is enabled) or closed. Closing closes the
    // socket, shows Connect again and ends the supervision; a reopened window starts afresh.
    void open();
    void close();
    bool isOpen() const { return m_open; }

    // (Re)opens the connection to the slot's node and arms the supervisor.
    void makeConnection();
    // The window's buttons.
    void connectClicked();
    void disconnectClicked();
    // Sends one line to the node, echoed through textTransmitted(); nothing at all unless the
    // socket is connected and the slot enabled.
    void transmit(const QString& text);
    // The same without the echo: a command the program sends on the operator's behalf (the
    // read command of a double-clicked message number) is not shown as typed text.
    void transmitUnechoed(const QString& text);
    // Rebuilds the caption; emits captionChanged() when it differs.
    void updateCaption();
    // Text has arrived from the node: a link that logged in or was probed is alive.
    void touchLink();
    // The handler can take more: what it left is handed to it again, then reading goes on.
    // Nothing happens while it has left nothing.
    void resumeReading();
    // Bytes received and not yet taken by the handler.
    bool isReadingHeld() const { return !m_held.isEmpty(); }

    LinkState linkState() const { return m_link.state(); }
    int linkTicks() const { return m_link.ticks(); }
    int linkTickLimit() const { return m_link.tickLimit(); }
    bool isLinkTimerActive() const { return m_linkTimer.isActive(); }
    int socketStateNumber() const;
    QString socketStateName() const;
    bool isConnectShowing() const { return m_connectShowing; }
    QString caption() const { return m_caption; }

Q_SIGNALS:
    // The node answered the connection; the login goes out next.
    void connected();
    void captionChanged(const QString& caption);
    // true: Connect shows; false: Disconnect shows in its place.
    void connectShowingChanged(bool connectShowing);
    // The echo of a transmitted line, for the receive pane in the colour of role Transmitted.
    void textTransmitted(const QString& text);
    // A line for the receive pane in the colour of role Error message; it ends with CR LF.
    void errorMessageLine(const QString& line);
    // A line about the link for the receive pane (a link that went down is up again); it ends
    // with CR LF.
    void statusLine(const QString& line);
    void openChanged(bool open);

private:
    const ClusterRow& row() const;
    void setConnectShowing(bool showing);
    void abortSocket();
    void sendLine(const QByteArray& line);
    void sendLoginLine(const QString& expanded);
    void sendLogin();
    void onReadyRead();
    // Hands bytes to the handler; false when it did not take them all (the rest is held) or
    // the connection changed meanwhile.
    bool handOn(const QByteArray& bytes);
    void onDisconnected();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void onLinkTick();
    // The established link went down without our doing; `paneLine` (may be empty) tells why.
    void linkDropped(const QString& paneLine);
    void noteReconnectionFailed(int number, const QString& reason);

    const int m_slot;
    ClusterServices m_services;
    IncomingTextHandler m_incoming;
    QTcpSocket m_socket;
    QByteArray m_held; // the rest of a chunk the handler did not take, at most kReadChunk
    QTimer m_linkTimer;
    LinkSupervisor m_link;
    QString m_caption = QString::fromLatin1(clustertext::kInitialCaption);
    // Counts connection attempts and closes, so that a handler that ran a nested event loop
    // (a message box) can tell that the socket it was serving is gone.
    quint64 m_generation = 0;
    bool m_connectShowing = true;
    bool m_open = false;
    bool m_closingOurselves = false;
    bool m_linkUp = false;       // connected, and not closed since
    bool m_outage = false;       // went down by itself and has not come back yet
    bool m_outageLogged = false; // a failed reconnection of this outage is in the log
    int m_operatorWaits = 0;     // message boxes of this connection now up
};

} // namespace tallyburn
