/*
 * Splits a typed host setting into host and port, telling the forms apart by a leading bracket or
 * by the number of colons.
 */
#include "common/HostEndpoint.h"

namespace tallyburn {

std::optional<HostEndpoint> hostEndpointOf(const QString& hostSetting, quint16 defaultPort)
{
    const QString setting = hostSetting.trimmed();
    QString host = setting;
    QString portText;
    if (setting.startsWith(u'[')) {
        const qsizetype close = setting.indexOf(u']');
        if (close < 0)
            return HostEndpoint{setting, defaultPort};
        // "[::1]:4532" has its closing bracket at 4, so three characters from 1 give "::1" and the
        // rest is ":4532".
        host = setting.mid(1, close - 1);
        const QString after = setting.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(u':'))
                return std::nullopt;
            portText = after.mid(1);
        }
    } else if (setting.count(u':') == 1) {
        // A bare v6 address has more than one colon and names no port.
        const qsizetype colon = setting.indexOf(u':');
        host = setting.left(colon);
        portText = setting.mid(colon + 1);
    }
    HostEndpoint endpoint{host, defaultPort};
    // Null means no port was named; "host:" leaves an empty text that is not null, fails to
    // convert and is refused.
    if (!portText.isNull()) {
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            return std::nullopt;
        endpoint.port = quint16(port);
    }
    return endpoint;
}

} // namespace tallyburn
