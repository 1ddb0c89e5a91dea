#pragma once

#include <QString>

namespace tallyburn {

// The live configuration texts the recorder and the local note read at the moment of use,
// exactly as typed: turning them into numbers (and reporting text that is not one) is the
// reader's job.
class SpotParameters {
public:
    virtual ~SpotParameters() = default;
    virtual QString spotAgeConstraint() const = 0;
    virtual QString spotCombinationTimeConstraint() const = 0;
    virtual QString spotCombinationFreqConstraint() const = 0;
    virtual QString myCallsign() const = 0;
    // The label of the operator's own origin area ("?" when not chosen).
    virtual QString operatorLocationName() const = 0;
};

// Fixed texts: tests, benchmarks and the headless tools.
class FixedSpotParameters : public SpotParameters {
public:
    QString age = QStringLiteral("15");
    QString combinationTime = QStringLiteral("60");
    QString combinationFreq = QStringLiteral("2");
    QString callsign;
    QString locationName = QStringLiteral("?");

    QString spotAgeConstraint() const override { return age; }
    QString spotCombinationTimeConstraint() const override { return combinationTime; }
    QString spotCombinationFreqConstraint() const override { return combinationFreq; }
    QString myCallsign() const override { return callsign; }
    QString operatorLocationName() const override { return locationName; }
};

} // namespace tallyburn
