#pragma once

namespace tallyburn {

// Where a cluster link stands for its supervisor. Idle: a connection was asked for and has
// not logged in yet. LoggedIn: the login lines went out and the node has said nothing since.
// Alive: the node has sent text. Probing: a keep-alive went out and no answer has come yet.
enum class LinkState { Idle, LoggedIn, Alive, Probing };

} // namespace tallyburn
