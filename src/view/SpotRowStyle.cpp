/*
 * Chooses a row's colour from the award flags of its entry. colorOf asks needLevel for a level;
 * needLevel decides which progress field counts and leaves the reading of one progress and worked
 * pair to singleRule.
 */
#include "view/SpotRowStyle.h"

namespace tallyburn {

std::optional<int> SpotRowStyle::singleRule(const QString& progress, const QString& worked)
{
    if (progress == u"U")
        return Unworked;
    if (progress == u"W")
        return worked == u"Y" ? Unneeded : Unconfirmed;
    return std::nullopt; // "F", "?" or nothing known
}

std::optional<int> SpotRowStyle::needLevel(const SpotRecord& entry)
{
    const bool bandSought = entry.text(SpotField::BandSought) == u"Y";
    const bool modeSought = entry.text(SpotField::ModeSought) == u"Y";
    const QString bandProgress = entry.text(SpotField::BandProgress);
    const QString modeProgress = entry.text(SpotField::ModeProgress);
    if (!bandSought && !modeSought)
        return singleRule(entry.text(SpotField::CountryProgress), entry.text(SpotField::CountryWorked));
    if (bandSought && !modeSought)
        return singleRule(bandProgress, entry.text(SpotField::BandWorked));
    if (!bandSought && modeSought)
        return singleRule(modeProgress, entry.text(SpotField::ModeWorked));
    // Both awards sought: unworked on either counts first.
    if (bandProgress == u"U" || modeProgress == u"U")
        return Unworked;
    // Neither progress is "U" from here on. Band is looked at before mode, so when both are "W"
    // BandWorked alone decides.
    if (bandProgress == u"W")
        return singleRule(bandProgress, entry.text(SpotField::BandWorked));
    if (modeProgress == u"W")
        return singleRule(modeProgress, entry.text(SpotField::ModeWorked));
    return std::nullopt;
}

RgbColor SpotRowStyle::colorOf(const SpotRecord& entry, const std::array<RgbColor, 3>& needColors)
{
    const std::optional<int> level = needLevel(entry);
    // The level is used directly as an index, so the NeedLevel values must stay within the three
    // colours of the array.
    return level ? needColors[size_t(*level)] : Black;
}

} // namespace tallyburn
