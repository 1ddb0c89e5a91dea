// Intake throughput of one cluster window: received bytes, in TCP-sized chunks, through the
// line assembler and the line parser into a spot sink, as a node's mixed traffic (spot
// announcements of several node kinds, skimmer spots, sh/dx answers, chat, WWV) would arrive.
// Prints medians; it never fails on time.
//
//   bench_parser [--runs N] [--lines N]

#include "cluster/parsing/BandModeTable.h"
#include "cluster/parsing/ClusterIncoming.h"
#include "cluster/parsing/ClusterLineParser.h"
#include "common/ErrorLog.h"
#include "common/LocaleInfo.h"
#include "config/ParameterSet.h"
#include "support/ManualClock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tallyburn;

namespace {

// Builds one synthetic byte stream from a seeded generator and replays it in every run, so that
// runs differ in time but not in work. lineOf makes the text and chunksOf cuts it; both draw from
// the same generator, so adding or moving a draw changes everything after it. main then times two
// paths over the same content: the chunks through a fresh ClusterIncoming, and ready-made lines
// straight into parseClusterLine. The spot counts of both paths are compared after each run, and
// the rates are reduced by median at the end.
const char* const Spotters[] = {"W3LPL", "K1TTT", "DL8AW", "JA1XYZ", "VE7CC", "G4ABC", "OH2BBT", "N4ZR"};
const char* const Skimmers[] = {"W3OA-#", "DK9IP-#", "VE6WZ-#", "JH7CSU1-#", "KM3T-2-#"};
const double Dials[] = {1822.5,  3525.0,  7012.0,  7074.0,  10105.0, 14025.0, 14074.0, 14195.0,
                        18075.0, 21020.0, 21295.0, 24895.0, 28025.0, 28495.0, 50313.0};
// These texts go through chained arg() calls with further placeholders still to fill, so an entry
// holding something like %1 would be taken for a placeholder. The empty entry gives a field of 30
// blanks.
const char* const Comments[] = {
    "up 2",      "tnx qso",      "CW 12 dB 25 WPM CQ", "FT8 -12dB from PM95 1234Hz",
    "599",       "RTTY contest", "big signal LP",      "",
    "QSX 1300Z", "psk31 cq"};
const char* const Chat[] = {
    "To ALL de K1TTT: contest this weekend, see you there", "W3LPL de N0CALL: tnx for the spot",
    "N0CALL de GB7DJK 20-Dec-2026 1235Z dxspider >", "Hello Fred, this is GB7DJK in Amersham, Bucks"};

// Gives 0 -> A0AA and 27 -> B7BAB: the suffix is one letter for even i and two for odd. The
// sequence repeats after 3380 values, so 50000 lines come back to the same calls about 15 times.
QString callOf(int i)
{
    return QStringLiteral("%1%2%3").arg(QChar('A' + i % 26)).arg(i % 10).arg(QChar('A' + i / 26 % 26))
           + QStringLiteral("AB").left(1 + i % 2);
}

// One line as a node writes it, with its terminator and, for announcements, the bells some
// nodes add.
QByteArray lineOf(int i, QRandomGenerator& rng)
{
    // A draw of 0 to 99 whose thresholds give the mix: 45 % announcements, 30 % skimmer spots, 13
    // % sh/dx answers, 10 % chat and 2 % WWV.
    const int kind = rng.bounded(100);
    // Up to 2.9 is added in steps of 0.1, so 14025.0 yields 14025.0 to 14027.9. This value, the
    // time and the comment are drawn for every kind of line, even where the branch leaves them
    // out.
    const double dial = Dials[rng.bounded(int(std::size(Dials)))] + rng.bounded(30) * 0.1;
    // The upper bound is exclusive, so times run from 1200Z to 1259Z.
    const QString time = QStringLiteral("%1%2Z")
                             .arg(12 + rng.bounded(1), 2, 10, QLatin1Char('0'))
                             .arg(rng.bounded(60), 2, 10, QLatin1Char('0'));
    const QString comment = QString::fromLatin1(Comments[rng.bounded(int(std::size(Comments)))]);
    QString line;
    if (kind < 45) { // DXSpider, sometimes with the spotter's locator
        line = QStringLiteral("DX de %1:")
                   .arg(QLatin1String(Spotters[rng.bounded(int(std::size(Spotters)))]), -10)
               + QStringLiteral("%1  %2 %3 %4")
                     .arg(dial, 8, 'f', 1)
                     .arg(callOf(i), -12)
                     .arg(comment, -30)
                     .arg(time);
        if (rng.bounded(3) == 0)
            line += QStringLiteral(" FN20");
        // The bells stand before the line end, so the intake has to cope with them; the
        // parser-only lines further down have them removed.
        line += QStringLiteral("\a\a");
    } else if (kind < 75) { // skimmer network
        line = QStringLiteral("DX de %1:")
                   .arg(QLatin1String(Skimmers[rng.bounded(int(std::size(Skimmers)))]), -10)
               + QStringLiteral("%1  %2 CW %3 dB %4 WPM CQ      %5")
                     .arg(dial, 8, 'f', 1)
                     .arg(callOf(i), -12)
                     .arg(rng.bounded(40))
                     .arg(18 + rng.bounded(20))
                     .arg(time);
    } else if (kind < 88) { // sh/dx answer
        // The date is the day the manual clock is set to in main; change both together.
        line = QStringLiteral("%1  %2 20-Dec-2026 %3  %4 <%5>")
                   .arg(dial, 9, 'f', 1)
                   .arg(callOf(i), -12)
                   .arg(time)
                   .arg(comment, -30)
                   .arg(QLatin1String(Spotters[rng.bounded(int(std::size(Spotters)))]));
    } else if (kind < 98) {
        line = QString::fromLatin1(Chat[rng.bounded(int(std::size(Chat)))]);
    } else {
        line = QStringLiteral("WWV de W0MU <18>:   SFI=%1, A=5, K=1, No Storms -> No Storms <W0MU>")
                   .arg(70 + rng.bounded(100));
    }
    return line.toLatin1() + "\r\n";
}

// The stream cut where a TCP segment would end, mid-line as often as not.
std::vector<QByteArray> chunksOf(const QByteArray& stream, QRandomGenerator& rng)
{
    std::vector<QByteArray> chunks;
    qsizetype pos = 0;
    while (pos < stream.size()) {
        // Gives 40 to 1459 bytes, or whatever remains for the last chunk. The lower bound keeps
        // each step above zero, so the loop ends.
        const qsizetype size = std::min<qsizetype>(stream.size() - pos, 40 + rng.bounded(1420));
        chunks.push_back(stream.mid(pos, size));
        pos += size;
    }
    return chunks;
}

// Takes a copy, so sorting leaves the caller's run order alone. An even count averages the middle
// pair: 1, 2, 3, 4 gives 2.5. The vector must not be empty, which main ensures by making at least
// one run.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.addOption({QStringLiteral("runs"), QStringLiteral("runs to take the median of"),
                       QStringLiteral("n"), QStringLiteral("15")});
    options.addOption({QStringLiteral("lines"), QStringLiteral("lines in the stream"), QStringLiteral("n"),
                       QStringLiteral("50000")});
    options.process(app);
    // toInt gives 0 for text that is no number, so such input, like zero or a negative count,
    // becomes 1. The divisions by runs and lineCount below rely on that.
    const int runs = std::max(1, options.value(QStringLiteral("runs")).toInt());
    const int lineCount = std::max(1, options.value(QStringLiteral("lines")).toInt());

    // The fixed seed gives the same stream for the same --lines value, which keeps separate
    // executions comparable.
    QRandomGenerator rng(20261220);
    QByteArray stream;
    for (int i = 0; i < lineCount; ++i)
        stream += lineOf(i, rng);
    const std::vector<QByteArray> chunks = chunksOf(stream, rng);

    // Declared before the log, so the folder is removed only after the log object is gone.
    QTemporaryDir home;
    ManualClock clock(QDateTime(QDate(2026, 12, 20), QTime(12, 35), Qt::UTC));
    ErrorLog log(home.path() + QStringLiteral("/ErrorLog.txt"), clock);
    BandModeTable bands;
    QFile plan(QStringLiteral(TALLYBURN_SOURCE_DATA_DIR "/BandModes.txt"));
    if (!plan.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_parser: cannot read %s\n", qPrintable(plan.fileName()));
        return 1;
    }
    bands.loadFromContent(plan.readAll(), &log);
    const LocaleInfo locale(QLocale(QLocale::English, QLocale::UnitedStates));
    ParameterSet parameters;
    parameters.myCallsign = QStringLiteral("N0CALL");
    parameters.operatorLocation = 5;
    parameters.clusters[0].hostCaption = QStringLiteral("GB7DJK");

    // Where the spots go: a ring of the spot queue's size, overwritten as the recorder would
    // empty it, so that building and handing on every request is part of the cost.
    std::vector<SpotRequest> ring(256);
    size_t next = 0;
    qint64 spots = 0;
    qint64 shown = 0;

    // The parser alone, over the same lines already assembled: what the assembler costs.
    QStringList lines;
    // The stream ends in a newline, so split leaves an empty last piece, which is skipped. Each
    // other piece still ends in a carriage return: it is cut off, the bells are dropped and the
    // full line end is put back, which leaves one entry per generated line.
    for (const QByteArray& line : stream.split('\n'))
        if (!line.isEmpty())
            lines << QString::fromLatin1(line.chopped(1).replace('\a', "")) + QStringLiteral("\r\n");
    ParseContext context;
    // Taken once, as the manual clock is not moved during the benchmark.
    context.now = clock.utcNow();
    context.myCallsign = parameters.myCallsign;
    context.operatorLocationName = parameters.operatorLocationName();
    context.network = QStringLiteral("GB7DJK");
    context.bands = &bands;
    context.locale = &locale;
    // A constant answer, the same as the intake's lookup gives below, keeps the cost of a real
    // origin lookup out of both measurements.
    context.originOf = [](const QString&) { return QStringLiteral("NA-E"); };
    std::vector<double> intakeRates;
    std::vector<double> parserRates;
    // The two measurements take turns, so that a busy machine weighs on both alike.
    for (int run = 0; run < runs; ++run) {
        {
            // A new object for each run, so no partial line or other state carries over. It is
            // built and wired before the timer starts, so setup is not measured.
            ClusterIncoming incoming(0, parameters, bands, locale, clock, log);
            incoming.setOriginLookup([](const QString&) { return QStringLiteral("NA-E"); });
            incoming.setSpotSink([&](const SpotRequest& r) {
                // The copy is deliberate work inside the timed section. The index wraps from 255
                // to 0 and, like the counters, carries on across runs.
                ring[next] = r;
                next = (next + 1) % ring.size();
                ++spots;
            });
            incoming.setPropagationSink([](const PropagationReport&) {});
            QObject::connect(&incoming, &ClusterIncoming::lineReceived, &incoming, [&shown] { ++shown; });
            QElapsedTimer timer;
            timer.start();
            for (const QByteArray& chunk : chunks)
                incoming.processIncoming(QByteArrayView(chunk));
            // Bytes per second, whereas the parser's rate below is in lines per second; the final
            // report converts this one.
            intakeRates.push_back(double(stream.size()) / (double(timer.nsecsElapsed()) / 1e9));
        }
        {
            qint64 parsed = 0;
            QElapsedTimer timer;
            timer.start();
            for (const QString& line : lines)
                parsed += parseClusterLine(line, context).spot ? 1 : 0;
            parserRates.push_back(double(lines.size()) / (double(timer.nsecsElapsed()) / 1e9));
            // spots adds up over all runs so far while parsed covers this one, hence the division:
            // after the third run, 90000 in total stands for 30000 per run. A mismatch means the
            // two paths disagree on the same lines; it is reported, but the benchmark goes on.
            if (parsed != spots / (run + 1))
                std::fprintf(stderr, "bench_parser: %lld spots parsed, %lld through the intake\n",
                             static_cast<long long>(parsed), static_cast<long long>(spots / (run + 1)));
        }
    }
    const qint64 spotsPerRun = spots / runs;

    const double bytesPerSecond = median(intakeRates);
    // Counts the line ends and bells too, as the intake rate does, so dividing one by the other
    // gives true lines per second.
    const double bytesPerLine = double(stream.size()) / lineCount;
    std::printf("stream: %d lines, %lld bytes in %zu chunks, %lld spots per run, %d runs\n", lineCount,
                static_cast<long long>(stream.size()), chunks.size(), static_cast<long long>(spotsPerRun),
                runs);
    // One MB is 1e6 bytes. At 60 MB/s and 60 bytes a line this prints 1000000 lines/s, and with
    // 37500 spots in 50000 lines, 750000 spots/s.
    std::printf("intake + parser: median %.1f MB/s, %.0f lines/s, %.0f spots/s (min %.1f, max %.1f MB/s)\n",
                bytesPerSecond / 1e6, bytesPerSecond / bytesPerLine,
                bytesPerSecond / bytesPerLine * double(spotsPerRun) / lineCount,
                *std::min_element(intakeRates.begin(), intakeRates.end()) / 1e6,
                *std::max_element(intakeRates.begin(), intakeRates.end()) / 1e6);
    std::printf("parser alone: median %.0f lines/s\n", median(parserRates));
    // The error flag covers the loading of the band plan as well as the runs, since both were
    // given this log. It does not change the exit code.
    std::printf("lines shown: %lld, errors logged: %s\n", static_cast<long long>(shown / runs),
                log.hasLogged() ? "yes" : "no");
    return 0;
}
