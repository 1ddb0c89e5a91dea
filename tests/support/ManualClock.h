#pragma once

#include "common/Clock.h"

namespace tallyburn {

// A clock that stands still until told to move, so that no test or benchmark depends on the
// wall clock.
class ManualClock final : public Clock {
public:
    explicit ManualClock(const QDateTime& utc) : m_now(utc.toUTC()) {}
    QDateTime utcNow() const override { return m_now; }
    void set(const QDateTime& utc) { m_now = utc.toUTC(); }
    void advanceSeconds(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now;
};

} // namespace tallyburn
