/*
 * Maps the band, frequency and mode values of a logged contact to the names spots use, by fixed
 * tables and ordered string tests. Text is trimmed and upper-cased before it is compared. Modes go
 * through two steps: spotMode names the mode of the contact, and workedSpotMode then widens that
 * result to the family used for the worked check. The functions keep no state between calls.
 */
#include "knowledge/log/AdifBandMode.h"

#include <QStringList>

#include <array>

namespace tallyburn::adif {

namespace {

// Rows do not share a frequency, which is why 5M starts at 54.000001: both edges are inclusive and
// 54.0 belongs to 6M.
struct BandEdges {
    double low;  // MHz, inclusive
    double high; // MHz, inclusive
    const char* band;
};

// ADIF's band table.
constexpr std::array<BandEdges, 31> Bands{{
    {0.1357, 0.1378, "2190M"},   {0.472, 0.479, "630M"},    {0.501, 0.504, "560M"},
    {1.8, 2.0, "160M"},          {3.5, 4.0, "80M"},         {5.06, 5.45, "60M"},
    {7.0, 7.3, "40M"},           {10.1, 10.15, "30M"},      {14.0, 14.35, "20M"},
    {18.068, 18.168, "17M"},     {21.0, 21.45, "15M"},      {24.89, 24.99, "12M"},
    {28.0, 29.7, "10M"},         {40.0, 45.0, "8M"},        {50.0, 54.0, "6M"},
    {54.000001, 69.9, "5M"},     {70.0, 71.0, "4M"},        {144.0, 148.0, "2M"},
    {222.0, 225.0, "1.25M"},     {420.0, 450.0, "70CM"},    {902.0, 928.0, "33CM"},
    {1240.0, 1300.0, "23CM"},    {2300.0, 2450.0, "12CM"},  {3300.0, 3500.0, "9CM"},
    {5650.0, 5925.0, "6CM"},     {10000.0, 10500.0, "3CM"}, {24000.0, 24250.0, "1.25CM"},
    {47000.0, 47200.0, "6MM"},   {75500.0, 81000.0, "4MM"}, {119980.0, 123000.0, "2.5MM"},
    {134000.0, 149000.0, "2MM"},
}};

// Expects trimmed, upper-case text, since the units are compared exactly.
bool isBandText(const QString& band)
{
    // A number, then M, CM or MM: "20M", "1.25M", "70CM", "2.5MM".
    if (band.size() > 8)
        return false;
    int i = 0;
    while (i < band.size() && (band[i].isDigit() || band[i] == QLatin1Char('.')))
        ++i;
    // A unit without a number, such as "M", is no band.
    if (i == 0)
        return false;
    // The unit must be all that follows the number, so "20 M" fails on its space.
    const QString unit = band.mid(i);
    return unit == QLatin1String("M") || unit == QLatin1String("CM") || unit == QLatin1String("MM");
}

} // namespace

QString spotBand(const QString& adifBand)
{
    const QString band = adifBand.trimmed().toUpper();
    if (!isBandText(band))
        return {};
    // The 2.3 GHz band is ADIF's 13cm; the spots' band plan names it 12CM.
    if (band == QLatin1String("13CM"))
        return QStringLiteral("12CM");
    return band;
}

QString bandOfFrequencyMHz(double mhz)
{
    // 14.074 lies within 14.0 to 14.35 and gives "20M"; 14.4 falls between two rows and gives an
    // empty string.
    for (const BandEdges& edges : Bands)
        if (mhz >= edges.low && mhz <= edges.high)
            return QLatin1String(edges.band);
    return {};
}

std::optional<double> frequencyMHz(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Written as !(value > 0) so that NaN, which fails every comparison, is rejected too; the
    // upper limit also stops infinity.
    if (!ok || !(value > 0) || value > 1.0e7)
        return std::nullopt;
    return value;
}

// The order of the tests matters: sidebands and modes with a name of their own are settled by the
// submode before the mode can pull them into a family. MFSK with submode FT4 gives "FT4", while
// MFSK with submode MFSK16 gives "MFSK".
QString spotMode(const QString& adifMode, const QString& adifSubmode)
{
    const QString mode = adifMode.trimmed().toUpper();
    const QString submode = adifSubmode.trimmed().toUpper();

    if (submode == QLatin1String("USB") || submode == QLatin1String("LSB"))
        return QStringLiteral("SSB");
    if (mode == QLatin1String("USB") || mode == QLatin1String("LSB"))
        return QStringLiteral("SSB");
    // Modes of their own that ADIF files as submodes: FT4 is MFSK's, but a spot of it
    // says FT4, just as an FT8 QSO stays FT8.
    static const QStringList ownNames{
        QStringLiteral("FT4"),   QStringLiteral("FST4"),  QStringLiteral("FST4W"),
        QStringLiteral("JS8"),   QStringLiteral("Q65"),   QStringLiteral("JT65A"),
        QStringLiteral("JT65B"), QStringLiteral("JT65C"), QStringLiteral("JT9")};
    if (ownNames.contains(submode))
        return submode;
    // Must come before the PSK test, whose prefix match would otherwise claim PSKHELL.
    if (mode == QLatin1String("HELL") || mode == QLatin1String("FMHELL") || mode == QLatin1String("PSKHELL"))
        return QStringLiteral("HELL");
    if (mode == QLatin1String("PSK") || mode.startsWith(QLatin1String("PSK"))
        || mode.startsWith(QLatin1String("BPSK")) || mode.startsWith(QLatin1String("QPSK")))
        return QStringLiteral("PSK");
    if (mode == QLatin1String("RTTY") || mode == QLatin1String("ASCI"))
        return QStringLiteral("RTTY");
    if (mode == QLatin1String("CW") || mode == QLatin1String("PCW"))
        return QStringLiteral("CW");
    if (mode == QLatin1String("MFSK") || mode.startsWith(QLatin1String("MFSK")))
        return QStringLiteral("MFSK");
    if (mode == QLatin1String("SSB") || mode == QLatin1String("AM") || mode == QLatin1String("FM")
        || mode == QLatin1String("SSTV"))
        return mode;
    // A record with only a submode is judged by it: an empty mode with PSK31 gives "PSK". The
    // second call passes an empty submode, so it cannot recurse again.
    if (mode.isEmpty() && !submode.isEmpty())
        return spotMode(submode, QString());
    // Whatever matched no rule, such as FT8 or JT65, keeps its upper-case name.
    return mode;
}

QString workedSpotMode(const QString& mode)
{
    const QString upper = mode.trimmed().toUpper();
    static const QStringList names{
        QStringLiteral("FT8"),  QStringLiteral("FT4"),  QStringLiteral("FST4"),   QStringLiteral("FST4W"),
        QStringLiteral("JS8"),  QStringLiteral("Q65"),  QStringLiteral("JTMS"),   QStringLiteral("FSQCALL"),
        QStringLiteral("JT6M"), QStringLiteral("JT44"), QStringLiteral("MSK144"), QStringLiteral("FSK441")};
    static const QStringList families{QStringLiteral("MFSK"), QStringLiteral("JT4"), QStringLiteral("JT9"),
                                      QStringLiteral("JT65"), QStringLiteral("ISCAT")};
    if (names.contains(upper))
        return QStringLiteral("MFSK");
    // Families match by their beginning, so JT65B and MFSK16 are covered without being listed; the
    // names above must match whole.
    for (const QString& family : families)
        if (upper.startsWith(family))
            return QStringLiteral("MFSK");
    return upper;
}

} // namespace tallyburn::adif
