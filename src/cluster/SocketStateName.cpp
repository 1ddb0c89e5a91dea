#include "cluster/SocketStateName.h"

namespace tallyburn {

int socketStateNumber(QAbstractSocket::SocketState state, bool errored)
{
    switch (state) {
    case QAbstractSocket::UnconnectedState:
        return errored ? 9 : 0;
    case QAbstractSocket::BoundState:
        return 1;
    case QAbstractSocket::ListeningState:
        return 2;
    case QAbstractSocket::HostLookupState:
        return 4;
    case QAbstractSocket::ConnectingState:
        return 6;
    case QAbstractSocket::ConnectedState:
        return 7;
    case QAbstractSocket::ClosingState:
        // Qt's "closing, data still to write" is the nearest thing to a link on its way down.
        return 8;
    }
    return -1;
}

QString socketStateName(int number)
{
    static const char* const kNames[] = {
        "closed",        "open",       "listening", "connection pending", "resolving host",
        "host resolved", "connecting", "connected", "peer is closing",    "error",
    };
    if (number < 0 || number > 9)
        return QStringLiteral("unknown");
    return QString::fromLatin1(kNames[number]);
}

} // namespace tallyburn
