#include "cluster/LinkSupervisor.h"

namespace tallyburn {

void LinkSupervisor::reset()
{
    m_state = LinkState::Idle;
    m_ticks = 0;
    m_tickLimit = kShortLimit;
}

void LinkSupervisor::connectionStarted()
{
    m_ticks = 0;
    m_tickLimit = kShortLimit;
}

void LinkSupervisor::loggedIn()
{
    m_state = LinkState::LoggedIn;
    m_tickLimit = kShortLimit;
}

void LinkSupervisor::touch()
{
    if (m_state == LinkState::LoggedIn || m_state == LinkState::Probing) {
        m_state = LinkState::Alive;
        m_tickLimit = kLongLimit;
    }
}

LinkSupervisor::Action LinkSupervisor::tick()
{
    // A connection that has not come up by the next tick is simply started again.
    if (m_state == LinkState::Idle)
        return Action::Reconnect;
    ++m_ticks;
    // The limit only ever rises above the count, so this is "the count reached the limit";
    // written as a comparison it also cannot run past the limit and count on for ever.
    if (m_ticks < m_tickLimit)
        return Action::None;
    m_ticks = 0;
    switch (m_state) {
    case LinkState::Alive:
        m_state = LinkState::Probing;
        m_tickLimit = kShortLimit;
        return Action::KeepAlive;
    case LinkState::LoggedIn:
    case LinkState::Probing:
    case LinkState::Idle:
        break;
    }
    return Action::Reconnect;
}

} // namespace tallyburn
