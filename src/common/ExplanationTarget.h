#pragma once

#include <QString>

namespace tallyburn {

// A window as the explanation switch sees it: its controls in a fixed order, each with an
// explanation text (its tool tip) that can be read and replaced.
class ExplanationTarget {
public:
    virtual ~ExplanationTarget() = default;
    virtual int controlCount() const = 0;
    virtual QString explanation(int control) const = 0;
    virtual void setExplanation(int control, const QString& text) = 0;
};

} // namespace tallyburn
