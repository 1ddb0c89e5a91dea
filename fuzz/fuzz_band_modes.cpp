// BandModes.txt as the operator may have edited it, then the lookups every spot makes.
#include "FuzzSupport.h"

#include "cluster/parsing/BandModeTable.h"
#include "cluster/parsing/LineTokenizer.h"
#include "common/ErrorLog.h"
#include "support/ManualClock.h"

using namespace tallyburn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The clock, log and tokens are made at the first input and shared by all later ones.
    static ManualClock clock(QDateTime(QDate(2026, 12, 20), QTime(12, 0), Qt::UTC));
    static ErrorLog log(fuzz::FuzzProcess::instance().path(QStringLiteral("ErrorLog.txt")), clock);
    static const LineTokens comment =
        tokenizeLine(u"DX de W3LPL:     14025.0  DL1ABC       FT8 -12dB RTTY up 2      1234Z\r\n");

    // A new table for each input, so a finding depends on that input's bytes and not on entries
    // loaded earlier.
    BandModeTable table;
    table.loadFromContent(fuzz::bytesOf(data, size), &log);
    // Ordinary frequencies along with zero, a negative and one far above any band.
    for (const double kHz : {0.0, 1800.0, 1999.9, 7074.0, 14025.0, 14350.0, 50313.0, 1.0e9, -5.0}) {
        (void)table.bandOfFrequency(kHz);
        (void)table.modeOfFrequency(kHz);
        (void)table.inferSpotMode(comment, 6, comment.count(), kHz);
    }
    // The table's own edges are tried too, where the range comparisons tip over.
    for (const BandModeEntry& entry : table.entries()) {
        (void)table.bandOfFrequency(entry.lowEdge);
        (void)table.modeOfFrequency(entry.highEdge);
    }
    return 0;
}
