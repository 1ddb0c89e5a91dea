#pragma once

#include <QObject>

namespace tallyburn {

class DisplayModel;
class FilterState;
class SpotStore;

// Puts the combined filter (the main filter and the three filter windows' filters) on the
// grid. Without an open spot database it still takes effect, at the next open. The main
// window shows the filter caption when it hears `applied`.
class GridFilter : public QObject {
    Q_OBJECT
public:
    GridFilter(FilterState& filters, DisplayModel& model, const SpotStore& store, QObject* parent = nullptr);

    void apply();

Q_SIGNALS:
    void applied();

private:
    FilterState& m_filters;
    DisplayModel& m_model;
    const SpotStore& m_store;
};

} // namespace tallyburn
