/*
 * Builds a benchmark log as ADIF text in memory and writes it to a file in pieces. A seeded
 * generator picks each contact's pool member, band, mode, date, time, frequency offset and
 * confirmation. The member number alone decides the callsign and entity number, so a station
 * worked twice looks the same both times. The order of the random draws is part of the result:
 * adding, removing or moving one changes the log that a given seed yields.
 */
#include "knowledge/log/SyntheticAdif.h"

#include <QDate>
#include <QFile>
#include <QRandomGenerator>

#include <array>

namespace tallyburn {

namespace {

struct BandPlan {
    const char* band;
    double mhz;
};
constexpr std::array<BandPlan, 11> Bands{{{"160m", 1.820},
                                          {"80m", 3.510},
                                          {"40m", 7.010},
                                          {"30m", 10.110},
                                          {"20m", 14.010},
                                          {"17m", 18.070},
                                          {"15m", 21.010},
                                          {"12m", 24.895},
                                          {"10m", 28.010},
                                          {"6m", 50.100},
                                          {"2m", 144.300}}};
struct ModePlan {
    const char* mode;
    const char* submode;
};
// An empty submode means the mode is logged without a SUBMODE field.
constexpr std::array<ModePlan, 6> Modes{
    {{"CW", ""}, {"SSB", "USB"}, {"SSB", "LSB"}, {"RTTY", ""}, {"FT8", ""}, {"PSK", "PSK31"}}};
// Real DXCC entity numbers, so that the country file maps them to prefixes.
constexpr std::array<int, 20> Entities{291, 1,   230, 223, 339, 54,  110, 150, 100, 108,
                                       281, 227, 248, 462, 336, 324, 318, 170, 224, 284};

// The length is counted in bytes, which is why callers convert text to Latin-1 first: CALL with
// DL0AAA becomes <CALL:6>DL0AAA.
QByteArray field(const char* tag, const QByteArray& value)
{
    return '<' + QByteArray(tag) + ':' + QByteArray::number(value.size()) + '>' + value;
}

} // namespace

// Splits i into prefix, digit and three letters, like a number with mixed bases. With 26 prefixes,
// i = 287 gives prefix 287 % 26 = 1 (JA), digit 11 % 10 = 1 and rest 287 / 260 = 1 (AAB), so
// JA1AAB. Callsigns repeat only after 26 * 10 * 17576 members. i must not be negative, as it
// indexes the prefixes.
QString syntheticCallsign(int i)
{
    // Real prefixes, so that a real country file resolves them as it would a contest's
    // callers; the rest makes every member of the pool distinct.
    static const char* const prefixes[] = {"DL", "JA", "K",  "W",  "G",  "F",  "I",  "EA", "VK",
                                           "UA", "PY", "LU", "ZS", "VU", "OH", "SM", "OK", "SP",
                                           "HA", "YO", "ZL", "VE", "CT", "ON", "PA", "LZ"};
    constexpr int count = int(sizeof prefixes / sizeof *prefixes);
    const int digit = (i / count) % 10;
    int rest = i / (count * 10);
    QString suffix;
    // The last letter comes first out of the division, so each further one is put in front; small
    // numbers are thereby padded with A.
    for (int k = 0; k < 3; ++k) {
        suffix.prepend(QChar(u'A' + rest % 26));
        rest /= 26;
    }
    return QLatin1String(prefixes[i % count]) + QString::number(digit) + suffix;
}

bool writeSyntheticAdif(const QString& pathname, const SyntheticAdifOptions& options, QString* error)
{
    QFile file(pathname);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QRandomGenerator rng(options.seed);
    QByteArray out = "Synthetic log for benchmarks\n" + field("ADIF_VER", "3.1.4")
                     + field("PROGRAMID", "tallyburn") + "<EOH>\n";
    const QDate first(2015, 1, 1);
    // Drawing a member needs at least one to draw from; a pool of zero or less becomes the single
    // member 0.
    const int pool = std::max(1, options.callPool);
    for (int i = 0; i < options.qsos; ++i) {
        const int member = int(rng.bounded(quint32(pool)));
        const BandPlan& band = Bands[rng.bounded(quint32(Bands.size()))];
        const ModePlan& mode = Modes[rng.bounded(quint32(Modes.size()))];
        // Taken from the member, not drawn: member 21 gets Entities[1] in every contact.
        const int entity = Entities[size_t(member) % Entities.size()];
        // Offsets run from 0 to 3649 days, so the dates end on 2024-12-28.
        const QDate date = first.addDays(rng.bounded(3650));
        // One draw settles both confirmations, so that no contact has both: 0 and 1 set QSL_RCVD,
        // 2 to 4 set LOTW_QSL_RCVD, and 5 to 9 leave the contact unconfirmed.
        const quint32 confirmation = rng.bounded(10U);
        out += field("CALL", syntheticCallsign(member).toLatin1());
        out += field("QSO_DATE", date.toString(QStringLiteral("yyyyMMdd")).toLatin1());
        out += field("TIME_ON", QByteArray::number(1000 + rng.bounded(1300)).rightJustified(4, '0'));
        out += field("BAND", band.band);
        // Adds 0 to 19 kHz to the band's base frequency: 14.010 with a draw of 19 is written as
        // 14.0290.
        out += field("FREQ", QByteArray::number(band.mhz + rng.bounded(20) / 1000.0, 'f', 4));
        out += field("MODE", mode.mode);
        if (*mode.submode)
            out += field("SUBMODE", mode.submode);
        out += field("DXCC", QByteArray::number(entity));
        out += field("QSL_RCVD", confirmation < 2 ? "Y" : "N");
        out += field("LOTW_QSL_RCVD", confirmation >= 2 && confirmation < 5 ? "Y" : "N");
        out += "<EOR>\n";
        // Writing out at about 1 MiB keeps memory use level however many contacts are asked for.
        if (out.size() > (1 << 20)) {
            if (file.write(out) != out.size())
                break;
            out.clear();
        }
    }
    // QFile buffers what it is given, so an error such as a full disk may show only at the flush.
    if (file.write(out) != out.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace tallyburn
