#include "common/Clock.h"

namespace tallyburn {

QDateTime SystemClock::utcNow() const
{
    QDateTime now = QDateTime::currentDateTimeUtc();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return now;
}

qint64 minuteDifference(const QDateTime& a, const QDateTime& b)
{
    const auto minutes = [](const QDateTime& t) {
        const qint64 secs = t.toSecsSinceEpoch();
        // floor division, so that times before 1970 still truncate towards the past
        return secs >= 0 ? secs / 60 : -((-secs + 59) / 60);
    };
    return minutes(b) - minutes(a);
}

} // namespace tallyburn
