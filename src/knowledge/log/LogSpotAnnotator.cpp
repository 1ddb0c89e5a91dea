#include "knowledge/log/LogSpotAnnotator.h"

#include "knowledge/dxcc/DxccResolver.h"
#include "knowledge/log/LogDatabaseModule.h"

namespace tallyburn {

LogSpotAnnotator::LogSpotAnnotator(LogDatabaseModule& log, SpotPrefixSource* prefixes)
    : m_log(log), m_prefixes(prefixes)
{
}

SpotAnnotation LogSpotAnnotator::annotate(const QString& callsign, const QString& band, const QString& mode,
                                          const QString& rememberedPrefix)
{
    SpotAnnotation a;
    a.dxccPrefix = rememberedPrefix;
    if (a.dxccPrefix.isEmpty())
        a.dxccPrefix = m_prefixes ? m_prefixes->recordedPrefix(callsign) : QStringLiteral("?");
    // An entity that was not found is asked for as "?", the prefix it is stored with.
    a.bandProgress = m_log.getBandProgress(a.dxccPrefix, band);
    a.modeProgress = m_log.getModeProgress(a.dxccPrefix, mode);
    a.countryProgress = m_log.getCountryProgress(a.dxccPrefix);
    a.bandSought = m_log.awardSought(LogDatabaseModule::awardBandIndex(band));
    a.modeSought = m_log.awardSought(m_log.awardModeSlot(mode));
    a.bandWorked = m_log.callWorkedOnBand(callsign, band);
    a.modeWorked = m_log.callWorkedInMode(callsign, mode);
    // A QSO on the band or in the mode is a QSO at all: the third search is only needed
    // when both found nothing.
    a.countryWorked = a.bandWorked || a.modeWorked || m_log.callWorked(callsign);
    return a;
}

} // namespace tallyburn
