/*
 * Carries the grid's column positions, widths and hidden columns to and from the settings store.
 * load keeps a stored position even when it is out of range or taken twice; columnsLeftToRight
 * settles such conflicts whenever the order is asked for. Hidden columns have their own pair of
 * static functions and are no part of a layout object.
 */
#include "view/SpotGridLayout.h"

#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"

#include <QStringList>

#include <algorithm>
#include <numeric>

namespace tallyburn {

SpotGridLayout SpotGridLayout::load(const SettingsStore& settings,
                                    const std::function<int(SpotField)>& defaultWidth)
{
    SpotGridLayout layout;
    for (int i = 0; i < SpotFieldCount; ++i) {
        bool ok = false;
        const int position = settings.get(settings::spotFieldOrder(i)).trimmed().toInt(&ok);
        layout.positions[size_t(i)] = ok ? position : i;
        const int fallback = defaultWidth(static_cast<SpotField>(i));
        // Widths come back as 16-bit integers; anything else keeps the default width.
        const short width =
            settings.get(settings::spotColumnWidth(i, QString::number(fallback))).trimmed().toShort(&ok);
        // The flag now tells about the width, not the position. A stored 40000 does not fit a
        // short and gives the fallback, as do 0 and negative widths.
        layout.widths[size_t(i)] = ok && width > 0 ? width : fallback;
    }
    return layout;
}

void SpotGridLayout::save(SettingsStore& settings) const
{
    for (int i = 0; i < SpotFieldCount; ++i) {
        settings.save(settings::spotColumnWidth(i, QString()), QString::number(widths[size_t(i)]));
        settings.save(settings::spotFieldOrder(i), QString::number(positions[size_t(i)]));
    }
}

std::vector<int> SpotGridLayout::columnsLeftToRight() const
{
    std::vector<int> columns(SpotFieldCount);
    std::iota(columns.begin(), columns.end(), 0);
    const auto key = [this](int column) {
        const int position = positions[size_t(column)];
        return position >= 0 && position < SpotFieldCount ? position : column;
    };
    // The columns start in number order and the sort is stable, so equal keys stay in that order:
    // positions 2, 2, 0 for the first three columns give 2, 0, 1.
    std::stable_sort(columns.begin(), columns.end(), [&key](int a, int b) { return key(a) < key(b); });
    return columns;
}

std::vector<int> SpotGridLayout::loadHidden(const SettingsStore& settings)
{
    std::vector<int> hidden;
    for (const QString& name : settings.get(settings::gridHiddenColumns()).split(u',')) {
        const int column = spotFieldByName(name.trimmed());
        if (column >= 0)
            hidden.push_back(column);
    }
    std::sort(hidden.begin(), hidden.end());
    // unique drops only neighbouring duplicates, hence the sort before it. Duplicates must go
    // before the count below, or one name repeated often enough would pass for a list of every
    // column.
    hidden.erase(std::unique(hidden.begin(), hidden.end()), hidden.end());
    if (int(hidden.size()) >= SpotFieldCount)
        hidden.clear();
    return hidden;
}

void SpotGridLayout::saveHidden(SettingsStore& settings, const std::vector<int>& columns)
{
    QStringList names;
    for (int column : columns)
        names << QString::fromLatin1(spotFieldInfo(static_cast<SpotField>(column)).name);
    settings.save(settings::gridHiddenColumns(), names.join(u','));
}

} // namespace tallyburn
