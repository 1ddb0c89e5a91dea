#pragma once

#include "knowledge/log/SpotAnnotator.h"

namespace tallyburn {

class LogDatabaseModule;
class SpotPrefixSource;

// The recorder's annotation: the DXCC prefix from the prefix source handed in (none
// without one, so the entry shows "?"), the progress, the awards sought and the worked flags
// from the operator's log, which answers "?" and "not worked" while no log is open. Both
// answer from memory.
class LogSpotAnnotator final : public SpotAnnotator {
public:
    explicit LogSpotAnnotator(LogDatabaseModule& log, SpotPrefixSource* prefixes = nullptr);

    SpotAnnotation annotate(const QString& callsign, const QString& band, const QString& mode,
                            const QString& rememberedPrefix) override;

private:
    LogDatabaseModule& m_log;
    SpotPrefixSource* m_prefixes;
};

} // namespace tallyburn
