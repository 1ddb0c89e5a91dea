#include "common/ui/ExplanationFilter.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace tallyburn {

ExplanationFilter::ExplanationFilter(std::function<bool()> shown, QObject* parent)
    : QObject(parent), m_shown(std::move(shown))
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool ExplanationFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Consumed here: neither the widget nor, as with a request it ignores, its parents see it.
    if (event->type() == QEvent::ToolTip && !m_shown())
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace tallyburn
