#pragma once

#include <QObject>

class QTableView;

namespace tallyburn {

class DisplayModel;

// Keeps the grid where the operator wants it while the recorder changes rows under it. A
// grid whose current row is the newest (last) row follows: after each change it moves to
// the last row, so new entries scroll into view. Any other grid keeps the operator's entry
// current and at the same height on the screen, so reading is not disturbed.
class SpotGridPositioner : public QObject {
    Q_OBJECT
public:
    SpotGridPositioner(QTableView& grid, DisplayModel& model, QObject* parent = nullptr);

    // Makes a row current (and selected) and scrolls it into view; -1 clears nothing.
    void makeCurrent(int row);
    int currentRow() const;
    bool isFollowing() const;

private:
    void noteBeforeChange();
    void placeAfterChange();

    QTableView& m_grid;
    DisplayModel& m_model;
    bool m_following = true;
    qint64 m_anchorRowId = 0;
    int m_anchorOffset = 0; // rows between the top of the grid and the operator's entry
    int m_anchorColumn = 0;
};

} // namespace tallyburn
