#pragma once

#include "knowledge/log/SpotAnnotator.h"

#include <functional>

namespace tallyburn {

// The annotation with no DXCC database and no log open: no prefix (so the entry shows "?"),
// progress "?", nothing worked. The awards sought still follow the logger's award settings,
// read through `awardSetting` (key "Award160M" ... "AwardPSK" of the "Award" section,
// default "1" = sought).
class DefaultSpotAnnotator : public SpotAnnotator {
public:
    using AwardSetting = std::function<QString(const QString& key, const QString& defaultValue)>;

    // Without a setting lookup every award counts as sought.
    explicit DefaultSpotAnnotator(AwardSetting awardSetting = {});

    QString lookupSpotPrefix(const QString& callsign) override;
    QString getBandProgress(const QString& prefix, const QString& band) override;
    QString getModeProgress(const QString& prefix, const QString& mode) override;
    QString getCountryProgress(const QString& prefix) override;
    int awardBandIndex(const QString& band) override;
    int awardModeIndex(const QString& mode) override;
    bool awardSought(int slot) override;
    bool callWorkedOnBand(const QString& callsign, const QString& band) override;
    bool callWorkedInMode(const QString& callsign, const QString& mode) override;
    bool callWorked(const QString& callsign) override;

    // The slot name of the award settings ("160M" ... "2M", "Phone", "CW", "RTTY", "PSK"),
    // empty outside 3..17.
    static QString awardSlotName(int slot);

private:
    AwardSetting m_awardSetting;
};

} // namespace tallyburn
