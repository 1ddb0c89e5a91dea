#include "common/ui/RepaintLimiter.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace tallyburn {

RepaintLimiter::RepaintLimiter(QWidget& widget, int intervalMs, QObject* parent)
    : QObject(parent), m_widget(&widget)
{
    m_tick.setInterval(intervalMs);
    connect(&m_tick, &QTimer::timeout, this, &RepaintLimiter::onTick);
    // A scroll area takes its input in its viewport and scroll bars.
    widget.installEventFilter(this);
    for (QWidget* child : widget.findChildren<QWidget*>())
        child->installEventFilter(this);
}

void RepaintLimiter::noteChange()
{
    if (!m_tick.isActive()) {
        // A quiet spell ended: this change shows at once, and the interval starts.
        m_tick.start();
        return;
    }
    if (m_holding || m_answering || !m_widget)
        return;
    m_holding = true;
    m_widget->setUpdatesEnabled(false);
}

bool RepaintLimiter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        break;
    case QEvent::MouseMove:
        if (static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton)
            break;
        return QObject::eventFilter(watched, event);
    default:
        return QObject::eventFilter(watched, event);
    }
    // The widget handles the input after this, with its updates enabled: what it changes is
    // painted in the same turn of the event loop.
    m_answering = m_tick.isActive();
    release();
    return QObject::eventFilter(watched, event);
}

void RepaintLimiter::release()
{
    if (!m_holding)
        return;
    m_holding = false;
    if (m_widget)
        m_widget->setUpdatesEnabled(true);
}

void RepaintLimiter::onTick()
{
    m_answering = false;
    if (!m_holding) {
        m_tick.stop();
        return;
    }
    release();
    // Painted now: a pass that came before a queued repaint would hold it back again.
    if (m_widget)
        m_widget->repaint();
}

} // namespace tallyburn
