#pragma once

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>

class QStyle;

namespace tallyburn {

class SpotGridProxy;

// Draws the grid's cells. A plain cell (neither selected nor current, nor under the mouse)
// is drawn as the style draws it — the mark background, then the text in the row's colour
// and font, cut off with an ellipsis when it does not fit — but from the row's look that
// the proxy keeps and with the text laid out once, not at every repaint. Any other cell is
// left to the style, so the selection and the current row look as in every other view.
//
// Where the style puts the text in a cell is learnt, not assumed: for each font, cell
// height and style, a sample cell is drawn both by the style and by this delegate, and the
// baseline on which both agree is kept. Should none agree, the style draws every cell.
class SpotGridDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SpotGridDelegate(const SpotGridProxy& proxy, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    // Where the text of a plain cell goes, for one font, cell height and style.
    struct Placement {
        int margin = 0;      // the style's text margin on either side
        qreal baseline = -1; // from the top of the cell; negative: the style draws plain cells
        qreal ascent = 0;
    };

    static bool isPlain(const QStyleOptionViewItem& option);
    const Placement& placementFor(const QStyleOptionViewItem& option, const QStyle* style) const;
    Placement learnPlacement(const QStyleOptionViewItem& option, const QStyle* style) const;

    const SpotGridProxy& m_proxy;
    mutable QHash<QString, Placement> m_placements;
    // The last one asked for: every cell of a repaint asks for the same.
    mutable const Placement* m_last = nullptr;
    mutable QFont m_lastFont;
    mutable int m_lastHeight = -1;
    mutable const QStyle* m_lastStyle = nullptr;
    mutable qreal m_lastDensity = 0;
};

} // namespace tallyburn
