#pragma once

#include "spots/SpotRequest.h"

#include <QDateTime>
#include <QString>

namespace tallyburn {

class Clock;
class LocaleInfo;
class SpotParameters;
class SpotQueue;
class SiblingLinks;

// The main window's "Local" button: the operator's own note about a station, spotted on the
// radio's current frequency and mode and enqueued like any other spot.
class LocalNote {
public:
    LocalNote(SpotQueue& queue, const SpotParameters& parameters, const SiblingLinks& siblings,
              const Clock& clock, const LocaleInfo& locale);

    // Takes the text of the callsign box: the callsign, optionally followed by a space and
    // the note.
    void recordLocalNote(const QString& callsignBoxText);

    // The request recordLocalNote enqueues.
    SpotRequest makeRequest(const QString& callsignBoxText) const;

    // "160m" ... "2m" for a frequency in kHz inside a band (both ends included), else empty.
    static QString localNoteBand(double kHz);

private:
    SpotQueue& m_queue;
    const SpotParameters& m_parameters;
    const SiblingLinks& m_siblings;
    const Clock& m_clock;
    const LocaleInfo& m_locale;
};

} // namespace tallyburn
