#include "view/ui/FilterWindows.h"

#include "view/FilterState.h"
#include "view/GridFilter.h"
#include "view/ui/BandFilterUI.h"
#include "view/ui/ModeFilterUI.h"
#include "view/ui/OriginFilterUI.h"

namespace tallyburn {

FilterWindows::FilterWindows(FilterState& filters, GridFilter& gridFilter, SettingsStore& settings, QWidget* parent)
    : m_filters(filters),
      m_gridFilter(gridFilter),
      m_band(std::make_unique<BandFilterUI>(filters, settings, parent)),
      m_mode(std::make_unique<ModeFilterUI>(filters, settings, parent)),
      m_origin(std::make_unique<OriginFilterUI>(filters, settings, parent))
{
    for (FilterWindow* window :
         {static_cast<FilterWindow*>(m_band.get()), static_cast<FilterWindow*>(m_mode.get()),
          static_cast<FilterWindow*>(m_origin.get())})
        connect(window, &FilterWindow::applyRequested, this, &FilterWindows::apply);
    loadFilters();
}

FilterWindows::~FilterWindows() = default;

FilterWindow& FilterWindows::window(FilterKind kind) const
{
    switch (kind) {
    case FilterKind::Band:
        return *m_band;
    case FilterKind::Mode:
        return *m_mode;
    case FilterKind::Origin:
        break;
    }
    return *m_origin;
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
    m_filters.rebuild(kind);
    m_gridFilter.apply();
    Q_EMIT filterApplied(m_filters.caption());
}

} // namespace tallyburn
