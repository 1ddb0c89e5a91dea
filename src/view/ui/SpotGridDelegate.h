#pragma once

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
    static bool isPlain(const QStyleOptionViewItem& option);
    // Pixels from the top of a cell to the baseline the style draws on; -1 when this
    // delegate cannot draw a plain cell as the style does.
    int baselineFor(const QStyleOptionViewItem& option, const QStyle* style, int margin) const;

    const SpotGridProxy& m_proxy;
    mutable QHash<QString, int> m_baselines;
};

} // namespace tallyburn
