#include "knowledge/log/LogSpotAnnotator.h"

#include "knowledge/log/LogDatabaseModule.h"
#include "knowledge/dxcc/SpotPrefixSource.h"

namespace tallyburn {

LogSpotAnnotator::LogSpotAnnotator(LogDatabaseModule& log, SpotPrefixSource* prefixes)
    : m_log(log), m_prefixes(prefixes)
{
}

void LogSpotAnnotator::beginLookups()
{
    m_log.beginLookupBatch();
    if (m_prefixes)
        m_prefixes->beginLookupBatch();
}

void LogSpotAnnotator::endLookups()
{
    if (m_prefixes)
        m_prefixes->endLookupBatch();
    m_log.endLookupBatch();
}

QString LogSpotAnnotator::lookupSpotPrefix(const QString& callsign)
{
    return m_prefixes ? m_prefixes->lookupSpotPrefix(callsign) : QString();
}

QString LogSpotAnnotator::getBandProgress(const QString& prefix, const QString& band)
{
    return m_log.getBandProgress(prefix, band);
}

QString LogSpotAnnotator::getModeProgress(const QString& prefix, const QString& mode)
{
    return m_log.getModeProgress(prefix, mode);
}

QString LogSpotAnnotator::getCountryProgress(const QString& prefix)
{
    return m_log.getCountryProgress(prefix);
}

int LogSpotAnnotator::awardBandIndex(const QString& band)
{
    return LogDatabaseModule::awardBandIndex(band);
}

int LogSpotAnnotator::awardModeIndex(const QString& mode)
{
    return LogDatabaseModule::awardModeIndex(mode);
}

bool LogSpotAnnotator::awardSought(int slot)
{
    return m_log.awardSought(slot);
}

bool LogSpotAnnotator::callWorkedOnBand(const QString& callsign, const QString& band)
{
    return m_log.callWorkedOnBand(callsign, band);
}

bool LogSpotAnnotator::callWorkedInMode(const QString& callsign, const QString& mode)
{
    return m_log.callWorkedInMode(callsign, mode);
}

bool LogSpotAnnotator::callWorked(const QString& callsign)
{
    return m_log.callWorked(callsign);
}

} // namespace tallyburn
