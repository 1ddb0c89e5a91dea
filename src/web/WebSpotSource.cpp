#include "web/WebSpotSource.h"

#include "cluster/parsing/Propagation.h"
#include "common/Clock.h"
#include "common/LocaleInfo.h"
#include "config/ParameterSet.h"
#include "view/DisplayModel.h"

#include <algorithm>

namespace tallyburn {

WebSpotSource::WebSpotSource(const Services& services) : m_services(services) {}

const QLocale& WebSpotSource::locale() const
{
    return m_services.locale.locale();
}

QDateTime WebSpotSource::now() const
{
    return m_services.clock.utcNow();
}

SpotPageContent WebSpotSource::frame() const
{
    SpotPageContent content;
    content.now = m_services.clock.utcNow();
    content.refreshInterval =
        QString::number(m_services.parameters.webRefreshInterval.value_or(DefaultRefreshInterval));
    content.sfi = m_services.propagation.sfi();
    content.a = m_services.propagation.a();
    content.k = m_services.propagation.k();
    return content;
}

int WebSpotSource::firstRow() const
{
    // A count that is no number lists as many as a fresh configuration would.
    const int wanted = m_services.parameters.webSpotCount.value_or(DefaultSpotCount);
    return wanted == 0 ? 0 : std::max(0, m_services.model.rowCount() - wanted);
}

int WebSpotSource::rowCount() const
{
    return m_services.model.rowCount() - firstRow();
}

std::vector<qint64> WebSpotSource::rowIds() const
{
    const int rowCount = m_services.model.rowCount();
    std::vector<qint64> ids;
    ids.reserve(size_t(rowCount - firstRow()));
    for (int row = firstRow(); row < rowCount; ++row)
        ids.push_back(m_services.model.rowIdAt(row));
    return ids;
}

std::optional<std::vector<SpotRecord>> WebSpotSource::records(std::span<const qint64> rowIds) const
{
    return m_services.model.recordsOf(rowIds);
}

std::optional<SpotPageContent> WebSpotSource::content() const
{
    SpotPageContent content = frame();
    const int rowCount = m_services.model.rowCount();
    const int first = firstRow();
    content.rows.reserve(size_t(rowCount - first));
    // Forward, so each block the model reads ahead serves the rows that follow.
    for (int row = first; row < rowCount; ++row) {
        std::optional<SpotRecord> entry = m_services.model.recordAt(row);
        if (!entry)
            return std::nullopt;
        content.rows.push_back(std::move(*entry));
    }
    return content;
}

} // namespace tallyburn
