#pragma once

#include <QString>

namespace tallyburn {

// How the recorder tells the prefix-display sibling about a new or combined entry. The
// sibling link implements it; without one nothing is sent.
class SiblingNotifier {
public:
    virtual ~SiblingNotifier() = default;
    virtual void sendPlotFullCall(const QString& prefix, const QString& band, const QString& mode,
                                  const QString& origin, const QString& callsign, const QString& frequency,
                                  const QString& time, const QString& index)
    {
        Q_UNUSED(prefix) Q_UNUSED(band) Q_UNUSED(mode) Q_UNUSED(origin) Q_UNUSED(callsign)
        Q_UNUSED(frequency) Q_UNUSED(time) Q_UNUSED(index)
    }
};

} // namespace tallyburn
