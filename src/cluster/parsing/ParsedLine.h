#pragma once

#include "cluster/parsing/PaneColorRole.h"
#include "cluster/parsing/PropagationReport.h"
#include "spots/SpotRequest.h"

#include <QString>

#include <optional>

namespace tallyburn {

// What one received line comes to: the text for the receive pane in the colour of its kind,
// and at most one of a spot for the queue or a propagation report. A line that could not be
// handled carries the reason in `failure` and nothing else is to be done with it.
struct ParsedLine {
    QString text; // the line as received, terminator included
    PaneColorRole role = PaneColorRole::Received;
    std::optional<SpotRequest> spot;
    std::optional<PropagationReport> propagation;
    QString failure;

    bool failed() const { return !failure.isEmpty(); }
};

} // namespace tallyburn
