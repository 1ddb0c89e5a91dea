#include "cluster/SocketStateName.h"

#include <array>
#include <optional>

namespace tallyburn {

namespace {

// One state of the windows' numbering, and the Qt state shown under it.
struct StateEntry {
    const char* name;
    std::optional<QAbstractSocket::SocketState> qtState;
};

// By number. The names are this program's own; Qt's enumerator names are not shown.
constexpr std::array<StateEntry, 10> kStates{{
    {"closed", QAbstractSocket::UnconnectedState},
    {"open", QAbstractSocket::BoundState},
    {"listening", QAbstractSocket::ListeningState},
    {"connection pending", std::nullopt},
    {"resolving host", QAbstractSocket::HostLookupState},
    {"host resolved", std::nullopt},
    {"connecting", QAbstractSocket::ConnectingState},
    {"connected", QAbstractSocket::ConnectedState},
    // Qt's "closing, data still to write" is the nearest thing to a link on its way down.
    {"peer is closing", QAbstractSocket::ClosingState},
    {"error", std::nullopt},
}};

constexpr int kErrorNumber = 9;

} // namespace

int socketStateNumber(QAbstractSocket::SocketState state, bool errored)
{
    if (errored && state == QAbstractSocket::UnconnectedState)
        return kErrorNumber;
    for (size_t number = 0; number < kStates.size(); ++number)
        if (kStates[number].qtState == state)
            return static_cast<int>(number);
    return -1;
}

QString socketStateName(int number)
{
    if (number < 0 || number >= static_cast<int>(kStates.size()))
        return QStringLiteral("unknown");
    return QString::fromLatin1(kStates[size_t(number)].name);
}

} // namespace tallyburn
