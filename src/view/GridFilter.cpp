/*
 * Reads the combined expression anew at each apply() and picks the model call that receives it by
 * whether the spot database is open; applied() follows either way.
 */
#include "view/GridFilter.h"

#include "spots/SpotStore.h"
#include "view/DisplayModel.h"
#include "view/FilterState.h"

namespace tallyburn {

GridFilter::GridFilter(FilterState& filters, DisplayModel& model, const SpotStore& store, QObject* parent)
    : QObject(parent), m_filters(filters), m_model(model), m_store(store)
{
}

void GridFilter::apply()
{
    if (m_store.isSpotDatabaseOpen())
        m_model.applyFilter(m_filters.combinedExpression());
    else
        m_model.setFilterExpression(m_filters.combinedExpression());
    Q_EMIT applied();
}

} // namespace tallyburn
