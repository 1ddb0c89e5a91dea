/*
 * Owns the band, mode and origin filter windows and carries their choices into the session. A
 * window's apply request arrives with its kind, and apply rebuilds that part of the filter state,
 * has the session apply it and announces the new caption. The boxes are first filled from the
 * filter state on construction, and the windows are unloaded when the session's shutdown reaches
 * its Configuration step.
 */
#include "spotdb/ui/FilterWindows.h"

#include "spotdb/FilterState.h"
#include "spotdb/Session.h"
#include "spotdb/ui/BandFilterUI.h"
#include "spotdb/ui/ModeFilterUI.h"
#include "spotdb/ui/OriginFilterUI.h"

namespace tallyburn {

FilterWindows::FilterWindows(Session& session, QWidget* parent)
    : m_session(session),
      m_band(std::make_unique<BandFilterUI>(session.filters(), session.settings(), parent)),
      m_mode(std::make_unique<ModeFilterUI>(session.filters(), session.settings(), parent)),
      m_origin(std::make_unique<OriginFilterUI>(session.filters(), session.settings(), parent))
{
    // The casts give the loop one element type, as the three pointers differ.
    for (FilterWindow* window :
         {static_cast<FilterWindow*>(m_band.get()), static_cast<FilterWindow*>(m_mode.get()),
          static_cast<FilterWindow*>(m_origin.get())})
        connect(window, &FilterWindow::applyRequested, this, &FilterWindows::apply);
    connect(&session, &Session::shutdownStepReached, this, [this](Session::ShutdownStep step) {
        if (step == Session::ShutdownStep::Configuration)
            unload();
    });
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
        // Leaving the switch for the return below gives every path a window.
        break;
    }
    return *m_origin;
}

void FilterWindows::loadFilters()
{
    for (FilterKind kind : {FilterKind::Band, FilterKind::Mode, FilterKind::Origin}) {
        FilterWindow& w = window(kind);
        // Set around the filling so that changing the boxes from code is not taken for clicks.
        w.setIgnoreClicks(true);
        w.showBoxesOf(m_session.filters());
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
    // show() alone would leave a minimized window minimized.
    w.setWindowState(w.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    w.show();
    w.raise();
    w.activateWindow();
}

void FilterWindows::apply(FilterKind kind)
{
    // The state must be rebuilt before the session applies it.
    m_session.filters().rebuild(kind);
    m_session.applyFilter();
    Q_EMIT filterApplied(m_session.filters().caption());
}

} // namespace tallyburn
