#pragma once

#include <QString>

#include <optional>

namespace tallyburn {

// The live configuration values the recorder and the local note read at the moment of use.
// A limit is empty when its text was no number; the recorder then refuses each spot and
// says so in the error log, so a damaged limit is never taken for 0.
class SpotParameters {
public:
    virtual ~SpotParameters() = default;
    virtual std::optional<int> spotAgeConstraint() const = 0;             // minutes
    virtual std::optional<int> spotCombinationTimeConstraint() const = 0; // minutes
    virtual std::optional<int> spotCombinationFreqConstraint() const = 0; // kHz
    virtual QString myCallsign() const = 0;
    // The label of the operator's own origin area ("?" when not chosen).
    virtual QString operatorLocationName() const = 0;
};

// Fixed values: tests, benchmarks and the headless tools.
class FixedSpotParameters : public SpotParameters {
public:
    std::optional<int> age = 15;
    std::optional<int> combinationTime = 60;
    std::optional<int> combinationFreq = 2;
    QString callsign;
    QString locationName = QStringLiteral("?");

    std::optional<int> spotAgeConstraint() const override { return age; }
    std::optional<int> spotCombinationTimeConstraint() const override { return combinationTime; }
    std::optional<int> spotCombinationFreqConstraint() const override { return combinationFreq; }
    QString myCallsign() const override { return callsign; }
    QString operatorLocationName() const override { return locationName; }
};

} // namespace tallyburn
