#pragma once

#include <QString>

namespace tallyburn {

// One solar-flux bulletin as a node sent it: the three index texts unchecked beyond being
// digits, and the time it arrived.
struct PropagationReport {
    QString sfi;
    QString a;
    QString k;
    QString time; // the arrival time (UTC) as generalDateTimeText writes it

    friend bool operator==(const PropagationReport&, const PropagationReport&) = default;
};

} // namespace tallyburn
