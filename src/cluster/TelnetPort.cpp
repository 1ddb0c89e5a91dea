#include "cluster/TelnetPort.h"

namespace tallyburn {

std::optional<quint16> parseTelnetPort(const QString& text)
{
    const QString digits = text.trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    int value = 0;
    for (QChar ch : digits) {
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        value = value * 10 + (ch.unicode() - u'0');
        // Stop before a long text of digits can overflow.
        if (value > 65535)
            return std::nullopt;
    }
    if (value < 1)
        return std::nullopt;
    return static_cast<quint16>(value);
}

} // namespace tallyburn
