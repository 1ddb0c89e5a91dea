#pragma once

#include "config/ParameterSet.h"
#include "spots/SpotParameters.h"

namespace tallyburn {

// The recorder's view of the configuration window's live parameter set. Header-only, so the
// spot library does not link the configuration library; whoever constructs it (the
// session) links both.
class ParameterSetSpotParameters final : public SpotParameters {
public:
    explicit ParameterSetSpotParameters(const ParameterSet& parameters) : m_parameters(parameters) {}

    std::optional<int> spotAgeConstraint() const override { return m_parameters.spotAgeConstraint; }
    std::optional<int> spotCombinationTimeConstraint() const override
    {
        return m_parameters.spotCombinationTimeConstraint;
    }
    std::optional<int> spotCombinationFreqConstraint() const override
    {
        return m_parameters.spotCombinationFreqConstraint;
    }
    QString myCallsign() const override { return m_parameters.myCallsign; }
    QString operatorLocationName() const override { return m_parameters.operatorLocationName(); }

private:
    const ParameterSet& m_parameters;
};

} // namespace tallyburn
