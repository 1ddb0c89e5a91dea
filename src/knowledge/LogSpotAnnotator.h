#pragma once

#include "spotdb/SpotAnnotator.h"

#include <functional>

namespace tallyburn {

class LogDatabaseModule;

// The recorder's annotation with the operator's log: progress, awards sought and worked
// flags come from the log module, the DXCC prefix from the callsign resolver handed in
// (empty without one, so the entry shows "?").
class LogSpotAnnotator : public SpotAnnotator {
public:
    using PrefixLookup = std::function<QString(const QString& callsign)>;

    explicit LogSpotAnnotator(LogDatabaseModule& log, PrefixLookup lookupSpotPrefix = {});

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
    PrefixLookup m_lookupSpotPrefix;
};

} // namespace tallyburn
