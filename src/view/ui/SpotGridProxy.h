#pragma once

#include <QColor>
#include <QFont>
#include <QIdentityProxyModel>
#include <QLocale>

#include <functional>

namespace tallyburn {

class SpotColors;

// What the grid shows of the display model: the column captions, the display formats and
// each row's style (bold, coloured by need). It adds no rows of its own; the display model
// stays the one owner of the view's rows, and indexes map one to one.
class SpotGridProxy final : public QIdentityProxyModel {
    Q_OBJECT
public:
    SpotGridProxy(const SpotColors& colors, QLocale locale, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Rows are drawn in the grid's font, made bold.
    void setRowFont(const QFont& gridFont);
    // Repaints every row, after a need colour changed.
    void refreshStyles();

    // Rows whose entry the marker names (an alert rule matches it) get the mark background;
    // markChanged() repaints one entry's row when its mark comes or goes.
    void setRowMarker(std::function<bool(qint64 rowId)> marker);
    void markChanged(qint64 rowId);
    static inline const QColor kMarkColor = QColor(255, 236, 140);

private:
    const SpotColors& m_colors;
    QLocale m_locale;
    QFont m_rowFont;
    std::function<bool(qint64)> m_marker;
};

} // namespace tallyburn
