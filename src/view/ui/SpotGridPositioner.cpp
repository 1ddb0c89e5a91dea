/*
 * Keeps the operator's place in the grid while rows come, go or move. Before a change it notes
 * whether the current entry is the last and, if not, which entry it is and how far below the top
 * row; afterwards it goes to the new last row or puts the noted entry back. Row numbers of the
 * display model are used unchanged in the grid's model, so both need the same row order.
 */
#include "view/ui/SpotGridPositioner.h"

#include "view/DisplayModel.h"

#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace tallyburn {

SpotGridPositioner::SpotGridPositioner(QTableView& grid, DisplayModel& model, QObject* parent)
    : QObject(parent), m_grid(grid), m_model(model)
{
    // Each incremental change of the display model is one of these pairs; a requery is a
    // reset, after which the window picks the current entry itself.
    connect(&m_model, &QAbstractItemModel::rowsAboutToBeInserted, this,
            &SpotGridPositioner::noteBeforeChange);
    connect(&m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &SpotGridPositioner::noteBeforeChange);
    connect(&m_model, &QAbstractItemModel::rowsAboutToBeMoved, this, &SpotGridPositioner::noteBeforeChange);
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, &SpotGridPositioner::placeAfterChange);
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, &SpotGridPositioner::placeAfterChange);
    connect(&m_model, &QAbstractItemModel::rowsMoved, this, &SpotGridPositioner::placeAfterChange);
}

int SpotGridPositioner::currentRow() const
{
    const QModelIndex current = m_grid.currentIndex();
    return current.isValid() ? current.row() : -1;
}

// No current row counts as following, so an empty grid goes to the end once rows arrive.
bool SpotGridPositioner::isFollowing() const
{
    const int current = currentRow();
    return current < 0 || current == m_model.rowCount() - 1;
}

void SpotGridPositioner::makeCurrent(int row)
{
    QAbstractItemModel* shown = m_grid.model();
    if (!shown || row < 0 || row >= shown->rowCount())
        return;
    // Keeps the current column; without a current cell it is -1 and becomes 0.
    const int column = std::max(0, m_grid.currentIndex().column());
    const QModelIndex index = shown->index(row, column);
    m_grid.selectionModel()->setCurrentIndex(index,
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_grid.scrollTo(index);
}

void SpotGridPositioner::noteBeforeChange()
{
    // Has to be decided before the change: with 50 rows and row 49 current, an added row means 49
    // is no longer the last.
    m_following = isFollowing();
    if (m_following)
        return;
    const int row = currentRow();
    m_anchorRowId = m_model.rowIdAt(row);
    m_anchorColumn = std::max(0, m_grid.currentIndex().column());
    const int top = m_grid.rowAt(0);
    // Row 40 with 30 at the top gives 10; if two rows go in above, the entry is found at 42 and
    // the scroll bar is set to 32. A current row scrolled out above gives a negative offset, which
    // works the same way.
    m_anchorOffset = top >= 0 ? row - top : 0;
}

void SpotGridPositioner::placeAfterChange()
{
    const int rows = m_model.rowCount();
    if (rows == 0)
        return;
    if (m_following) {
        makeCurrent(rows - 1);
        m_grid.scrollToBottom();
        return;
    }
    const int row = m_model.rowOfRowId(m_anchorRowId);
    if (row < 0)
        return; // the entry left the view: nothing to hold on to
    QAbstractItemModel* shown = m_grid.model();
    const QModelIndex index = shown->index(row, m_anchorColumn);
    if (m_grid.currentIndex() != index)
        m_grid.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                            | QItemSelectionModel::Rows);
    // The grid scrolls by whole rows: holding the first shown row keeps the entry still.
    m_grid.verticalScrollBar()->setValue(std::max(0, row - m_anchorOffset));
}

} // namespace tallyburn
