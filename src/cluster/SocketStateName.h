#pragma once

#include <QAbstractSocket>
#include <QString>

namespace tallyburn {

// The socket states as the cluster and IRC windows name them, numbered 0-9:
// 0 closed, 1 open, 2 listening, 3 connection pending, 4 resolving host, 5 host resolved,
// 6 connecting, 7 connected, 8 peer is closing, 9 error.

// The one mapping from a Qt socket state to those numbers, -1 for a state it does not know.
// `errored`: an error has been reported on the socket and it has not been closed since; an
// unconnected socket is then in state 9 rather than 0. Qt passes straight from the host
// lookup to connecting, so 3 and 5 never come out of it.
int socketStateNumber(QAbstractSocket::SocketState state, bool errored = false);

// The name of a state number; "unknown" for any number outside 0-9.
QString socketStateName(int number);

inline QString socketStateName(QAbstractSocket::SocketState state, bool errored = false)
{
    return socketStateName(socketStateNumber(state, errored));
}

} // namespace tallyburn
