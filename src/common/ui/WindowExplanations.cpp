#include "common/ui/WindowExplanations.h"

#include "common/TooltipStore.h"

namespace tallyburn {

WindowExplanations::WindowExplanations(TooltipStore& store, const QString& listName, QWidget& window)
    : m_store(store), m_window(&window)
{
    m_store.addWindow(listName, *this);
}

WindowExplanations::~WindowExplanations()
{
    m_store.removeWindow(*this);
}

QList<QWidget*> WindowExplanations::controls() const
{
    QList<QWidget*> found;
    if (!m_window)
        return found;
    const auto all = m_window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        // Windows of their own in front of this one (filter windows, dialogs) are not its
        // controls; taking them in would shift the order whenever one comes or goes.
        if (w->window() != m_window)
            continue;
        const QString name = w->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            found << w;
    }
    return found;
}

int WindowExplanations::controlCount() const
{
    return static_cast<int>(controls().size());
}

QString WindowExplanations::explanation(int control) const
{
    const auto all = controls();
    return control >= 0 && control < all.size() ? all[control]->toolTip() : QString();
}

void WindowExplanations::setExplanation(int control, const QString& text)
{
    const auto all = controls();
    if (control >= 0 && control < all.size())
        all[control]->setToolTip(text);
}

} // namespace tallyburn
