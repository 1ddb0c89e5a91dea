#pragma once

#include "spots/SpotRecord.h"

#include <QCache>
#include <QColor>
#include <QFont>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QStaticText>

#include <array>
#include <functional>

namespace tallyburn {

class SpotColors;

// What the grid shows of the display model: the column captions, the display formats and
// each row's style (bold, coloured by need). It adds no rows of its own; the display model
// stays the one owner of the view's rows, and indexes map one to one.
//
// A row is formatted once, when it is first shown after a change: its cell texts, colour
// and mark are kept by entry (so rows moving or arriving around it keep theirs) until the
// display model reports the entry changed, the view is read anew, or the colours, the mark
// or the font change. A repaint then formats nothing.
class SpotGridProxy final : public QIdentityProxyModel {
    Q_OBJECT
public:
    // One row as the grid draws it. `glyphs` are the texts laid out in the row font, filled
    // by the grid's delegate the first time it draws a cell.
    struct RowLook {
        std::array<QString, SpotFieldCount> texts;
        QColor color;
        bool marked = false;
        mutable std::array<QStaticText, SpotFieldCount> glyphs;
    };
    // Rows formatted and kept at a time: a few screens of a tall grid, some 2 MB with the
    // laid-out texts.
    static constexpr int LookCapacity = 256;

    SpotGridProxy(const SpotColors& colors, QLocale locale, QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The row at `row` formatted; null when the entry cannot be read. Valid until the next
    // call or change.
    const RowLook* lookOf(int row) const;

    // Rows are drawn in the grid's font, made bold.
    void setRowFont(const QFont& gridFont);
    const QFont& rowFont() const { return m_rowFont; }
    // Repaints every row, after a need colour changed.
    void refreshStyles();

    // Rows whose entry the marker names (an alert rule matches it) get the mark background;
    // markChanged() repaints one entry's row when its mark comes or goes.
    void setRowMarker(std::function<bool(qint64 rowId)> marker);
    void markChanged(qint64 rowId);
    static inline const QColor kMarkColor = QColor(255, 236, 140);

private:
    void forgetRows(int first, int last);
    void forgetLooks();
    qint64 rowIdAt(int row) const;

    const SpotColors& m_colors;
    QLocale m_locale;
    QFont m_rowFont;
    QVariant m_rowFontValue;
    std::function<bool(qint64)> m_marker;
    mutable QCache<qint64, RowLook> m_looks;
    QList<QMetaObject::Connection> m_sourceConnections;
};

} // namespace tallyburn
