/*
 * Maps between award slot numbers, their names and the bands and modes of spots. One name table
 * serves both slotName() and bandIndex(), so the two cannot disagree on a band. The mode functions
 * use comparisons of their own, because several modes share a family.
 */
#include "knowledge/log/AwardSlots.h"

#include <array>

namespace tallyburn::awards {

namespace {

// The order is the slot order, starting at FirstBandSlot: slot 3 is element 0 and slot 14,
// "Phone", is element 11.
const std::array<const char*, 15> SlotNames{"160M", "80M", "40M", "30M",   "20M", "17M",  "15M", "12M",
                                            "10M",  "6M",  "2M",  "Phone", "CW",  "RTTY", "PSK"};

} // namespace

QString slotName(int slot)
{
    if (slot < FirstBandSlot || slot > LastSlot)
        return {};
    return QLatin1String(SlotNames[size_t(slot - FirstBandSlot)]);
}

int bandIndex(const QString& band)
{
    for (int slot = FirstBandSlot; slot <= LastBandSlot; ++slot)
        if (band == QLatin1String(SlotNames[size_t(slot - FirstBandSlot)]))
            return slot;
    return -1;
}

int modeIndex(const QString& mode, DataModes dataModes)
{
    // Must come before the PSK test below, or PSK would get 17 even when data modes count as RTTY.
    if (dataModes == DataModes::AsRtty && (mode == QLatin1String("MFSK") || mode == QLatin1String("PSK")))
        return 16;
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

QString modeFamilyField(const QString& mode, DataModes dataModes)
{
    // Unlike modeIndex(), this ignores letter case: "ssb" gives PHONE here but -1 there.
    const QString upper = mode.toUpper();
    if (dataModes == DataModes::AsRtty && (upper == QLatin1String("MFSK") || upper == QLatin1String("PSK")))
        return QStringLiteral("RTTY");
    if (upper == QLatin1String("SSB") || upper == QLatin1String("USB") || upper == QLatin1String("LSB")
        || upper == QLatin1String("AM") || upper == QLatin1String("FM"))
        return QStringLiteral("PHONE");
    if (upper == QLatin1String("RTTY") || upper == QLatin1String("PSK") || upper == QLatin1String("CW"))
        return upper;
    return {};
}

} // namespace tallyburn::awards
