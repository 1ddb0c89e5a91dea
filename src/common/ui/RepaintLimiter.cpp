#include "common/ui/RepaintLimiter.h"

#include <QWidget>

namespace tallyburn {

RepaintLimiter::RepaintLimiter(QWidget& widget, int intervalMs, QObject* parent)
    : QObject(parent), m_widget(&widget)
{
    m_tick.setInterval(intervalMs);
    connect(&m_tick, &QTimer::timeout, this, &RepaintLimiter::onTick);
}

void RepaintLimiter::noteChange()
{
    if (!m_tick.isActive()) {
        // A quiet spell ended: this change shows at once, and the interval starts.
        m_tick.start();
        return;
    }
    if (m_holding || !m_widget)
        return;
    m_holding = true;
    m_widget->setUpdatesEnabled(false);
}

void RepaintLimiter::onTick()
{
    if (!m_holding) {
        m_tick.stop();
        return;
    }
    m_holding = false;
    if (!m_widget)
        return;
    m_widget->setUpdatesEnabled(true);
    // Painted now: a pass that came before a queued repaint would hold it back again.
    m_widget->repaint();
}

} // namespace tallyburn
