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

std::optional<SpotPageContent> WebSpotSource::content() const
{
    SpotPageContent content;
    content.now = m_services.clock.utcNow();
    // A count that is no number lists as many as a fresh configuration would.
    const int wanted = m_services.parameters.webSpotCount.value_or(DefaultSpotCount);
    content.refreshInterval =
        QString::number(m_services.parameters.webRefreshInterval.value_or(DefaultRefreshInterval));
    content.sfi = m_services.propagation.sfi();
    content.a = m_services.propagation.a();
    content.k = m_services.propagation.k();

    const int rowCount = m_services.model.rowCount();
    const int first = wanted == 0 ? 0 : std::max(0, rowCount - wanted);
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
