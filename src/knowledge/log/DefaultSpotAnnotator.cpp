/*
 * Answers the spot questions with fixed "unknown" or "not worked" values, whatever the arguments.
 * Only the award slots carry real information: the indexes come from the shared slot functions,
 * and awardSought() asks the setting lookup anew on each call.
 */
#include "knowledge/log/DefaultSpotAnnotator.h"

#include "knowledge/log/AwardSlots.h"

namespace tallyburn {

DefaultSpotAnnotator::DefaultSpotAnnotator(AwardSetting awardSetting) : m_awardSetting(std::move(awardSetting)) {}

QString DefaultSpotAnnotator::awardSlotName(int slot)
{
    return awards::slotName(slot);
}

QString DefaultSpotAnnotator::lookupSpotPrefix(const QString&)
{
    return {};
}

QString DefaultSpotAnnotator::getBandProgress(const QString&, const QString&)
{
    return QStringLiteral("?");
}

QString DefaultSpotAnnotator::getModeProgress(const QString&, const QString&)
{
    return QStringLiteral("?");
}

QString DefaultSpotAnnotator::getCountryProgress(const QString&)
{
    return QStringLiteral("?");
}

int DefaultSpotAnnotator::awardBandIndex(const QString& band)
{
    return awards::bandIndex(band);
}

// Takes the default OwnFamilies, so PSK gives 17 and MFSK gives -1.
int DefaultSpotAnnotator::awardModeIndex(const QString& mode)
{
    return awards::modeIndex(mode);
}

bool DefaultSpotAnnotator::awardSought(int slot)
{
    const QString name = awardSlotName(slot);
    // Covers slots outside 3..17, including the -1 that the index functions return for an unknown
    // band or mode.
    if (name.isEmpty())
        return false;
    // Calling an empty std::function would throw, so this test has to precede the lookup.
    if (!m_awardSetting)
        return true;
    bool ok = false;
    const int value = m_awardSetting(QStringLiteral("Award") + name, QStringLiteral("1")).trimmed().toInt(&ok);
    // Only a number equal to 1 counts: " 1 " is sought, "0", "2" and "yes" are not.
    return ok && value == 1;
}

bool DefaultSpotAnnotator::callWorkedOnBand(const QString&, const QString&)
{
    return false;
}

bool DefaultSpotAnnotator::callWorkedInMode(const QString&, const QString&)
{
    return false;
}

bool DefaultSpotAnnotator::callWorked(const QString&)
{
    return false;
}

} // namespace tallyburn
