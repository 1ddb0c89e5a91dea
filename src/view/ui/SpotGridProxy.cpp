/*
 * Turns the display model's entries into ready-to-paint rows and caches them under the entry's row
 * id. The view asks data() for a cell, data() asks lookOf() for the row, and lookOf() formats all
 * columns at once on a miss, so the other cells of that row come from the cache. Source signals
 * drop the looks of changed rows. Changes made here, to font, colours or marks, drop looks first
 * and then emit dataChanged, because a view that repaints at once would otherwise get the old look
 * back.
 */
#include "view/ui/SpotGridProxy.h"

#include "common/ui/ColorConversion.h"
#include "view/DisplayModel.h"
#include "view/SpotColors.h"
#include "view/SpotGridColumns.h"
#include "view/SpotRowStyle.h"

#include <QColor>
#include <QFont>

namespace tallyburn {

SpotGridProxy::SpotGridProxy(const SpotColors& colors, QLocale locale, QObject* parent)
    : QIdentityProxyModel(parent), m_colors(colors), m_locale(std::move(locale)), m_looks(LookCapacity)
{
    m_rowFont.setBold(true);
    m_rowFontValue = m_rowFont;
}

void SpotGridProxy::setSourceModel(QAbstractItemModel* source)
{
    // The handlers of the previous source go first, or its signals would keep dropping looks by
    // row numbers that mean nothing in the new one. Its looks go too, as row ids are looked up in
    // the current source.
    for (const QMetaObject::Connection& connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    forgetLooks();
    // Connected before the base class connects its own forwarding, so a row's look is gone
    // before any view hears of the change and asks for it again.
    if (source) {
        m_sourceConnections
            << connect(source, &QAbstractItemModel::dataChanged, this,
                       [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                           forgetRows(topLeft.row(), bottomRight.row());
                       })
            // An entry may come back into the view changed (a filter it left and matches again).
            << connect(source, &QAbstractItemModel::rowsInserted, this,
                       [this](const QModelIndex&, int first, int last) { forgetRows(first, last); })
            << connect(source, &QAbstractItemModel::modelReset, this, &SpotGridProxy::forgetLooks)
            << connect(source, &QAbstractItemModel::layoutChanged, this, &SpotGridProxy::forgetLooks);
    }
    QIdentityProxyModel::setSourceModel(source);
}

qint64 SpotGridProxy::rowIdAt(int row) const
{
    // The cast is unchecked, so the source has to be a DisplayModel although setSourceModel()
    // accepts the base type.
    const auto* model = static_cast<const DisplayModel*>(sourceModel());
    return model ? model->rowIdAt(row) : 0;
}

void SpotGridProxy::forgetRows(int first, int last)
{
    // The cache holds at most 256 looks, so for a range that long, such as rows 0 to 255, clearing
    // it all is cheaper than looking up the id of each row. Shorter ranges keep the looks of the
    // rows around them.
    if (last - first + 1 >= LookCapacity) {
        forgetLooks();
        return;
    }
    for (int row = first; row <= last; ++row)
        m_looks.remove(rowIdAt(row));
}

void SpotGridProxy::forgetLooks()
{
    m_looks.clear();
}

const SpotGridProxy::RowLook* SpotGridProxy::lookOf(int row) const
{
    const qint64 rowId = rowIdAt(row);
    // Zero stands for no entry. rowIdAt() also gives it when there is no source model, so this
    // test has to come before the uses of sourceModel() below.
    if (rowId == 0)
        return nullptr;
    if (const RowLook* look = m_looks.object(rowId))
        return look;
    // The whole entry decides the colour; the model serves it from its cache of the rows
    // being looked at.
    const QVariant value = sourceModel()->data(sourceModel()->index(row, 0), DisplayModel::RecordRole);
    if (!value.canConvert<SpotRecord>())
        return nullptr;
    const SpotRecord record = value.value<SpotRecord>();
    auto* look = new RowLook;
    for (int column = 0; column < SpotFieldCount; ++column)
        look->texts[size_t(column)] = SpotGridColumns::displayText(static_cast<SpotField>(column),
                                                                   record.values[size_t(column)], m_locale);
    look->color = toQColor(SpotRowStyle::colorOf(record, m_colors.colors()));
    // The marker's answer is stored with the look and not asked again at each repaint. Without a
    // marker no row is marked.
    look->marked = m_marker && m_marker(rowId);
    // The cache owns the look from here on and may delete the least recently used one to make
    // room. Each look costs 1 of 256, so the new one itself stays and can be returned.
    m_looks.insert(rowId, look);
    return look;
}

QVariant SpotGridProxy::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() < 0 || index.column() >= SpotFieldCount)
        return QIdentityProxyModel::data(index, role);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const RowLook* look = lookOf(index.row());
        return look ? look->texts[size_t(index.column())] : QVariant();
    }
    case Qt::FontRole:
        // The font is the same for all rows, so it is answered from a ready QVariant without
        // formatting a row.
        return m_rowFontValue;
    case Qt::ForegroundRole: {
        const RowLook* look = lookOf(index.row());
        return look ? QVariant(look->color) : QVariant();
    }
    case Qt::BackgroundRole: {
        const RowLook* look = lookOf(index.row());
        if (look && look->marked)
            return kMarkColor;
        return QIdentityProxyModel::data(index, role);
    }
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

QVariant SpotGridProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < SpotFieldCount)
        return SpotGridColumns::caption(static_cast<SpotField>(section));
    return QIdentityProxyModel::headerData(section, orientation, role);
}

Qt::ItemFlags SpotGridProxy::flags(const QModelIndex& index) const
{
    // The grid shows the database; entries change only through the recorder.
    return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
}

void SpotGridProxy::setRowFont(const QFont& gridFont)
{
    m_rowFont = gridFont;
    m_rowFont.setBold(true);
    // The QVariant is a copy of the font, so it has to be set again whenever m_rowFont changes.
    m_rowFontValue = m_rowFont;
    refreshStyles();
}

void SpotGridProxy::refreshStyles()
{
    forgetLooks();
    // An empty grid has no last row to index, so nothing is emitted. This signal is the proxy's
    // own and does not reach the handlers on the source, hence the explicit forgetLooks() before
    // it.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                           {Qt::ForegroundRole, Qt::FontRole});
}

void SpotGridProxy::setRowMarker(std::function<bool(qint64)> marker)
{
    m_marker = std::move(marker);
    forgetLooks();
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

void SpotGridProxy::markChanged(qint64 rowId)
{
    // Dropped before the row is looked up, so an entry that is out of the view now does not come
    // back with its old mark.
    m_looks.remove(rowId);
    const auto* model = static_cast<const DisplayModel*>(sourceModel());
    const int row = model ? model->rowOfRowId(rowId) : -1;
    if (row >= 0)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::BackgroundRole});
}

} // namespace tallyburn
