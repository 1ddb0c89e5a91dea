/*
 * Owns the three windows, which share one FilterState, and turns a request from one of them into a
 * filtered grid. A window writes its boxes into the state before it asks; apply() then rebuilds
 * that kind's part, applies the whole filter and sends out the caption. Requests for single clicks
 * start once loadFilters() has lifted the ignore flag.
 */
#include "view/ui/FilterWindows.h"

#include "view/FilterState.h"
#include "view/GridFilter.h"
#include "view/ui/FilterWindow.h"

namespace tallyburn {

FilterWindows::FilterWindows(FilterState& filters, GridFilter& gridFilter, SettingsStore& settings,
                             QWidget* parent)
    : m_filters(filters), m_gridFilter(gridFilter)
{
    for (FilterKind kind : {FilterKind::Band, FilterKind::Mode, FilterKind::Origin}) {
        auto& window = m_windows[static_cast<size_t>(kind)];
        window = std::make_unique<FilterWindow>(kind, filters, settings, parent);
        connect(window.get(), &FilterWindow::applyRequested, this, &FilterWindows::apply);
    }
    loadFilters();
}

// Defined here because destroying the unique_ptrs needs the complete FilterWindow, which the
// header only declares.
FilterWindows::~FilterWindows() = default;

FilterWindow& FilterWindows::window(FilterKind kind) const
{
    return *m_windows[static_cast<size_t>(kind)];
}

void FilterWindows::loadFilters()
{
    for (FilterKind kind : {FilterKind::Band, FilterKind::Mode, FilterKind::Origin}) {
        FilterWindow& w = window(kind);
        w.setIgnoreClicks(true);
        w.showBoxesOf(m_filters);
        w.setIgnoreClicks(false);
    }
}

void FilterWindows::unload()
{
    for (FilterKind kind : {FilterKind::Band, FilterKind::Mode, FilterKind::Origin})
        window(kind).unload();
}

void FilterWindows::showFilterWindow(FilterKind kind)
{
    FilterWindow& w = window(kind);
    w.setWindowState(w.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    w.show();
    w.raise();
    w.activateWindow();
}

void FilterWindows::apply(FilterKind kind)
{
    // Rebuilt first, so that the grid and the caption both reflect the changed boxes.
    m_filters.rebuild(kind);
    m_gridFilter.apply();
    Q_EMIT filterApplied(m_filters.caption());
}

} // namespace tallyburn
