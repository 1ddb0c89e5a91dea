#pragma once

#include <QString>

namespace tallyburn {

// A large, plausible ADIF export for benchmarks: the log of an active operator, made in a
// second or so, the same for the same seed.
struct SyntheticAdifOptions {
    int qsos = 50000;
    quint32 seed = 1;
    // Callsigns are those the recording benchmark spots (syntheticCallsign(i) for i in
    // 0 .. callPool-1), so that its spots find worked stations.
    int callPool = 4000;
};

// Writes the file; false with the reason in `error` when it cannot be written.
bool writeSyntheticAdif(const QString& pathname, const SyntheticAdifOptions& options,
                        QString* error = nullptr);

// The callsign of pool member i, as the recording benchmark makes it.
QString syntheticCallsign(int i);

} // namespace tallyburn
