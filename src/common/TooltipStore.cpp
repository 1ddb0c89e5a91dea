#include "common/TooltipStore.h"

#include "common/ExplanationTarget.h"

#include <algorithm>

namespace tallyburn {

void TooltipStore::addWindow(const QString& listName, ExplanationTarget& window)
{
    removeWindow(window);
    m_windows.push_back({listName, &window});
    if (!m_initialized)
        return;
    takeListIfMissing(m_windows.back());
    if (!m_shown)
        clear(window);
}

void TooltipStore::removeWindow(ExplanationTarget& window)
{
    std::erase_if(m_windows, [&window](const Registered& r) { return r.window == &window; });
}

void TooltipStore::initializeTooltips(bool show)
{
    // Taken afresh: what the windows carry now is what they are to get back.
    m_lists.clear();
    m_shown = true;
    for (const Registered& r : m_windows)
        takeListIfMissing(r);
    m_initialized = true;
    if (!show)
        removeTooltips();
}

void TooltipStore::removeTooltips()
{
    // Texts not yet stored would be lost for good: take them before clearing anything.
    if (m_shown) {
        for (const Registered& r : m_windows)
            takeListIfMissing(r);
    }
    m_initialized = true;
    for (const Registered& r : m_windows)
        clear(*r.window);
    m_shown = false;
}

void TooltipStore::restoreTooltips()
{
    for (const Registered& r : m_windows)
        restore(r);
    m_shown = true;
}

QStringList TooltipStore::storedList(const QString& listName) const
{
    const auto found = m_lists.find(listName);
    return found == m_lists.end() ? QStringList() : found->second;
}

void TooltipStore::takeListIfMissing(const Registered& r)
{
    if (m_lists.count(r.listName))
        return;
    QStringList texts;
    const int count = r.window->controlCount();
    texts.reserve(count);
    for (int i = 0; i < count; ++i)
        texts << r.window->explanation(i);
    m_lists.emplace(r.listName, texts);
}

void TooltipStore::clear(ExplanationTarget& window)
{
    const int count = window.controlCount();
    for (int i = 0; i < count; ++i)
        window.setExplanation(i, QString());
}

void TooltipStore::restore(const Registered& r) const
{
    const QStringList texts = storedList(r.listName);
    // A window that has grown controls since its list was taken leaves the new ones alone.
    const int count = std::min(r.window->controlCount(), static_cast<int>(texts.size()));
    for (int i = 0; i < count; ++i)
        r.window->setExplanation(i, texts[i]);
}

} // namespace tallyburn
