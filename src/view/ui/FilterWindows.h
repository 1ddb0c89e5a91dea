#pragma once

#include "view/FilterBoxSet.h"

#include <QObject>

#include <array>
#include <memory>

class QWidget;

namespace tallyburn {

class FilterWindow;
class FilterState;
class GridFilter;
class SettingsStore;

// The three filter windows of one run. They are made hidden once the session has loaded the
// filters and show the boxes it loaded; a click in one rebuilds that window's part of the
// filter and applies the whole filter to the grid. They close for good at unload(), which
// the shutdown calls after it has written their boxes.
class FilterWindows : public QObject {
    Q_OBJECT
public:
    // `parent` is the main window: the filter windows stay in front of it and never keep the
    // program alive once it has closed. They are owned here, so this object must go before
    // the parent does.
    FilterWindows(FilterState& filters, GridFilter& gridFilter, SettingsStore& settings, QWidget* parent);
    ~FilterWindows() override;

    FilterWindow& window(FilterKind kind) const;
    FilterWindow& band() const { return window(FilterKind::Band); }
    FilterWindow& mode() const { return window(FilterKind::Mode); }
    FilterWindow& origin() const { return window(FilterKind::Origin); }

    // Each window shows the state's boxes, set under its ignore flag so no filter is applied.
    void loadFilters();
    void unload();

public Q_SLOTS:
    // The main window's Band, Mode and Origin buttons: the window in its normal state, in front.
    void showFilterWindow(tallyburn::FilterKind kind);

Q_SIGNALS:
    // The filter was applied from one of the windows; the caption is FilterState::caption()
    // ("Filter: Band and [Call=QA1BC]") for the main window's filter frame, which also makes
    // the right entry current.
    void filterApplied(const QString& caption);

private:
    void apply(FilterKind kind);

    FilterState& m_filters;
    GridFilter& m_gridFilter;
    std::array<std::unique_ptr<FilterWindow>, FilterKindCount> m_windows; // by FilterKind
};

} // namespace tallyburn
