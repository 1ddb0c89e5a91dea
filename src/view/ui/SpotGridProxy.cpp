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
    : QIdentityProxyModel(parent), m_colors(colors), m_locale(std::move(locale))
{
    m_rowFont.setBold(true);
}

void SpotGridProxy::setRowFont(const QFont& gridFont)
{
    m_rowFont = gridFont;
    m_rowFont.setBold(true);
    refreshStyles();
}

QVariant SpotGridProxy::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() < 0 || index.column() >= SpotFieldCount)
        return QIdentityProxyModel::data(index, role);
    const auto field = static_cast<SpotField>(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return SpotGridColumns::displayText(
            field, QIdentityProxyModel::data(index, DisplayModel::RawValueRole), m_locale);
    case Qt::FontRole:
        return m_rowFont;
    case Qt::ForegroundRole: {
        // The whole entry decides the colour; the model serves it from its cache of the
        // rows being looked at.
        const QVariant record = QIdentityProxyModel::data(index, DisplayModel::RecordRole);
        if (!record.canConvert<SpotRecord>())
            return QVariant();
        return toQColor(SpotRowStyle::colorOf(record.value<SpotRecord>(), m_colors.colors()));
    }
    case Qt::BackgroundRole:
        if (m_marker) {
            const auto* model = static_cast<const DisplayModel*>(sourceModel());
            if (m_marker(model->rowIdAt(index.row())))
                return kMarkColor;
        }
        return QIdentityProxyModel::data(index, role);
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

void SpotGridProxy::refreshStyles()
{
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                           {Qt::ForegroundRole, Qt::FontRole});
}

void SpotGridProxy::setRowMarker(std::function<bool(qint64)> marker)
{
    m_marker = std::move(marker);
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

void SpotGridProxy::markChanged(qint64 rowId)
{
    const auto* model = static_cast<const DisplayModel*>(sourceModel());
    const int row = model ? model->rowOfRowId(rowId) : -1;
    if (row >= 0)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::BackgroundRole});
}

} // namespace tallyburn
