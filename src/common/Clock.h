#pragma once

#include <QDateTime>

namespace tallyburn {

// The one source of "now". Every spot time, caption clock and web time stamp comes from
// utcNow(); tests and benchmarks inject a ManualClock (tests/support) so that nothing
// depends on the wall.
class Clock {
public:
    virtual ~Clock() = default;
    // Current UTC date and time, to the second.
    virtual QDateTime utcNow() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime utcNow() const override;
};

// Calendar minutes from a to b: both truncated to the minute, then subtracted; negative when
// b is earlier. Two times one second apart across a minute boundary are one minute apart.
qint64 minuteDifference(const QDateTime& a, const QDateTime& b);

} // namespace tallyburn
