#pragma once

namespace tallyburn {

// Where a cluster link stands for its supervisor. Idle: a connection was asked for and has
// not logged in yet. LoggedIn: the login lines went out and the node has said nothing since.
// Alive: the node has sent text. Probing: a keep-alive went out and no answer has come yet.
enum class LinkState { Idle, LoggedIn, Alive, Probing };

// The link supervision of one cluster connection as a plain state machine, so that every
// transition can be checked without a socket or a timer. The owner feeds it the events
// (connection started, logged in, text arrived, timer tick) and carries out the action a
// tick asks for.
//
// Ticks come once a minute. A fresh or re-probed link gets 5 ticks to show text, a live link
// is probed every 30 ticks; text arriving does not restart the count, so the probe comes in
// the 30th minute after the connection or the previous probe, however busy the link is.
class LinkSupervisor {
public:
    static constexpr int kShortLimit = 5;
    static constexpr int kLongLimit = 30;

    enum class Action { None, Reconnect, KeepAlive };

    LinkState state() const { return m_state; }
    int ticks() const { return m_ticks; }
    int tickLimit() const { return m_tickLimit; }

    // As when the window is created: Idle, no ticks counted, the short limit.
    void reset();
    // First step of every (re)connection: whatever happens next, the link is not up.
    void enterIdle() { m_state = LinkState::Idle; }
    // A connection attempt has actually started.
    void connectionStarted();
    // The socket connected and the login lines were sent.
    void loggedIn();
    // Text arrived from the node.
    void touch();
    // One timer tick; says what the owner must do now.
    Action tick();

private:
    LinkState m_state = LinkState::Idle;
    int m_ticks = 0;
    int m_tickLimit = kShortLimit;
};

} // namespace tallyburn
