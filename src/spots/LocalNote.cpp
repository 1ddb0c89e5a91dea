/*
 * Turns the text of the callsign box into a complete spot request and puts it in the spot queue.
 * The callsign and note come from the text, frequency and mode from the sibling links, time and
 * date from the clock, and spotter and origin from the live parameters. Building the request
 * changes nothing, so it can be called by itself; only recording a note touches the queue.
 */
#include "spots/LocalNote.h"

#include "common/Clock.h"
#include "common/DateText.h"
#include "common/LocaleInfo.h"
#include "links/SiblingLinks.h"
#include "spots/SpotParameters.h"
#include "spots/SpotQueue.h"

#include <array>

namespace tallyburn {

namespace {

struct BandRange {
    double from;
    double to;
    const char* band;
};

// Ranges in kHz with gaps between them: 14350 still gives "20m", 14351 matches no row and leaves
// the band empty.
constexpr std::array<BandRange, 11> LocalBands{{
    {1800, 2000, "160m"},
    {3500, 4000, "80m"},
    {7000, 7300, "40m"},
    {10100, 10150, "30m"},
    {14000, 14350, "20m"},
    {18068, 18168, "17m"},
    {21000, 21450, "15m"},
    {24890, 24990, "12m"},
    {28000, 29700, "10m"},
    {50000, 54000, "6m"},
    {144000, 148000, "2m"},
}};

} // namespace

LocalNote::LocalNote(SpotQueue& queue, const SpotParameters& parameters, const SiblingLinks& siblings,
                     const Clock& clock, const LocaleInfo& locale)
    : m_queue(queue), m_parameters(parameters), m_siblings(siblings), m_clock(clock), m_locale(locale)
{
}

QString LocalNote::localNoteBand(double kHz)
{
    for (const BandRange& range : LocalBands)
        if (kHz >= range.from && kHz <= range.to)
            return QLatin1String(range.band);
    return {};
}

SpotRequest LocalNote::makeRequest(const QString& callsignBoxText) const
{
    SpotRequest request;
    request.spotter = m_parameters.myCallsign().toUpper();
    // Text that is no number counts as 0 kHz, which lies in no band: the request still goes out,
    // with an empty band.
    const double kHz = m_locale.parseUserNumber(m_siblings.transceiverFrequencyText()).value_or(0.0);
    QLocale grouped = m_locale.locale();
    // Clearing the omit option makes the locale group the digits, so 14025 reads "14,025.0" where
    // the comma is the group separator.
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    request.frequency = grouped.toString(kHz, 'f', 1);
    request.band = localNoteBand(kHz).toUpper();

    const QString text = callsignBoxText.trimmed();
    // Only the first space splits: "xx9x up 2" gives callsign "XX9X" and note "up 2", case kept.
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    if (space >= 0) {
        request.callsign = text.left(space).toUpper();
        request.notes = text.mid(space + 1);
    } else {
        request.callsign = text.toUpper();
        request.notes = QStringLiteral(" ");
    }

    // One clock reading serves both fields, so time and date cannot fall on different sides of
    // midnight.
    const QDateTime now = m_clock.utcNow();
    request.time = now.toString(QStringLiteral("HHmm")) + QLatin1Char('Z');
    request.date = formatLocalNoteDate(now.date());
    request.network = QStringLiteral("local");
    request.mode = m_siblings.transceiverModeText();
    request.origin = m_parameters.operatorLocationName();
    return request;
}

void LocalNote::recordLocalNote(const QString& callsignBoxText)
{
    m_queue.enqueueSpot(makeRequest(callsignBoxText));
}

} // namespace tallyburn
