#pragma once

#include "knowledge/log/SpotAnnotator.h"

namespace tallyburn {

class LogDatabaseModule;
class SpotPrefixSource;

// The recorder's annotation with the operator's log: progress, awards sought and worked
// flags come from the log module, the DXCC prefix from the prefix source handed in (empty
// without one, so the entry shows "?"). A drain pass reads both files in one batch each.
class LogSpotAnnotator : public SpotAnnotator {
public:
    explicit LogSpotAnnotator(LogDatabaseModule& log, SpotPrefixSource* prefixes = nullptr);

    void beginLookups() override;
    void endLookups() override;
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

private:
    LogDatabaseModule& m_log;
    SpotPrefixSource* m_prefixes;
};

} // namespace tallyburn
