/*
 * Answers award questions about a spot with no log behind it: the prefix is empty, all progress
 * reads "?" and nothing counts as worked. The rest rests on one slot table. Bands and modes become
 * slot numbers, and awardSought turns a slot back into a name to ask the injected settings reader,
 * the only state held, whether that award is wanted.
 */
#include "spotdb/DefaultSpotAnnotator.h"

#include <array>

namespace tallyburn {

namespace {

// Slot s is entry s - 3 of the names, so 3 is "160M", 13 is "2M", 14 is "Phone" and 17 is "PSK".
// These limits and the array size of 15 must change together.
constexpr int FirstBandSlot = 3;
constexpr int LastSlot = 17;

const std::array<const char*, 15>& slotNames()
{
    static const std::array<const char*, 15> names{"160M", "80M", "40M", "30M", "20M", "17M", "15M", "12M",
                                                   "10M",  "6M",  "2M",  "Phone", "CW", "RTTY", "PSK"};
    return names;
}

} // namespace

DefaultSpotAnnotator::DefaultSpotAnnotator(AwardSetting awardSetting) : m_awardSetting(std::move(awardSetting)) {}

QString DefaultSpotAnnotator::awardSlotName(int slot)
{
    if (slot < FirstBandSlot || slot > LastSlot)
        return {};
    return QLatin1String(slotNames()[slot - FirstBandSlot]);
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
    // Stopping at 13 keeps mode names such as "CW" from matching as a band.
    for (int slot = FirstBandSlot; slot <= 13; ++slot)
        if (band == QLatin1String(slotNames()[slot - FirstBandSlot]))
            return slot;
    return -1;
}

int DefaultSpotAnnotator::awardModeIndex(const QString& mode)
{
    // The voice modes share the "Phone" slot; the comparison is case-sensitive.
    if (mode == QLatin1String("USB") || mode == QLatin1String("LSB") || mode == QLatin1String("SSB")
        || mode == QLatin1String("AM") || mode == QLatin1String("FM"))
        return 14;
    if (mode == QLatin1String("CW"))
        return 15;
    if (mode == QLatin1String("RTTY"))
        return 16;
    if (mode == QLatin1String("PSK"))
        return 17;
    return -1;
}

bool DefaultSpotAnnotator::awardSought(int slot)
{
    const QString name = awardSlotName(slot);
    // A -1 from a failed band or mode look-up ends here as not sought.
    if (name.isEmpty())
        return false;
    if (!m_awardSetting)
        return true;
    bool ok = false;
    // Slot 5 asks for "Award40M"; an answer that is no number counts as not sought.
    const int value = m_awardSetting(QStringLiteral("Award") + name, QStringLiteral("1")).trimmed().toInt(&ok);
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
