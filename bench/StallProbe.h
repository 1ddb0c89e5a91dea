#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

// How long the event loop stood still: a 1 ms timer whose late ticks show how long the loop
// was busy. The longest gap between two ticks, or between start() and the first tick, is the
// longest stall while the probe ran.
class StallProbe {
public:
    StallProbe()
    {
        m_ticker.setInterval(1);
        QObject::connect(&m_ticker, &QTimer::timeout, &m_ticker, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longestNs = std::max(m_longestNs, now - m_lastNs);
            m_lastNs = now;
        });
    }

    void start()
    {
        m_clock.start();
        m_lastNs = 0;
        m_longestNs = 0;
        m_ticker.start();
    }
    void stop() { m_ticker.stop(); }
    double longestMs() const { return double(m_longestNs) / 1e6; }

private:
    QElapsedTimer m_clock;
    QTimer m_ticker;
    qint64 m_lastNs = 0;
    qint64 m_longestNs = 0;
};
