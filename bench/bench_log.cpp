// The operator's log at the size of an active station's: writes a synthetic ADIF export,
// imports it, and times the lookups the recorder makes for every new spot (from memory) and
// the read of the whole log that opening it and every change of the file cost. Prints medians;
// it never fails on time. With --keep DIR the ADIF file and Log.db stay in DIR, for the
// recording benchmark to annotate its spots with a real log.
//
//   bench_log [--qsos N] [--lookups N] [--keep DIR] [--country-file PATH]

#include "common/ErrorLog.h"
#include "config/SettingsStore.h"
#include "knowledge/log/DxccEntityTable.h"
#include "knowledge/log/LogDatabaseModule.h"
#include "knowledge/log/LogImporter.h"
#include "knowledge/log/SyntheticAdif.h"
#include "support/ManualClock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tallyburn;

namespace {

// Median nanoseconds per call over a few rounds of `count` calls.
double medianNanoseconds(int count, const std::function<void(int)>& call)
{
    std::vector<double> rounds;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i)
            call(i);
        rounds.push_back(double(timer.nsecsElapsed()) / count);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

// Resident memory of this process, from /proc.
long residentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : 0; // pages of 4 kB
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption qsosOption(QStringLiteral("qsos"), QStringLiteral("QSOs in the log."),
                                        QStringLiteral("N"), QStringLiteral("50000"));
    const QCommandLineOption lookupsOption(QStringLiteral("lookups"),
                                           QStringLiteral("Calls per timing round."), QStringLiteral("N"),
                                           QStringLiteral("20000"));
    const QCommandLineOption keepOption(
        QStringLiteral("keep"), QStringLiteral("Leave export.adi and Log.db here."), QStringLiteral("DIR"));
    const QCommandLineOption countryOption(QStringLiteral("country-file"),
                                           QStringLiteral("cty.csv to map entities."), QStringLiteral("PATH"),
                                           DxccEntityTable::defaultPathname());
    parser.addOptions({qsosOption, lookupsOption, keepOption, countryOption});
    parser.addHelpOption();
    parser.process(app);

    QTemporaryDir temporary;
    const QString folder = parser.isSet(keepOption) ? parser.value(keepOption) : temporary.path();
    QDir().mkpath(folder);
    const QString adif = folder + QStringLiteral("/export.adi");
    const QString logPath = folder + QStringLiteral("/Log.db");

    SyntheticAdifOptions options;
    options.qsos = parser.value(qsosOption).toInt();
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!writeSyntheticAdif(adif, options, &error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(adif), qPrintable(error));
        return 1;
    }
    const qint64 writeMs = timer.restart();

    DxccEntityTable entities;
    if (!entities.load(parser.value(countryOption)))
        std::fprintf(stderr, "%s\n", qPrintable(entities.error()));
    LogImporter importer(entities);
    if (!importer.importAdif(adif, logPath)) {
        std::fprintf(stderr, "import failed: %s\n", qPrintable(importer.error()));
        return 1;
    }
    const qint64 importMs = timer.elapsed();
    std::printf("log of %d QSOs: ADIF written in %lld ms, imported in %lld ms (%d entities worked)\n",
                importer.report().qsosImported, writeMs, importMs, importer.report().entitiesWorked);

    ManualClock clock(QDateTime::currentDateTimeUtc());
    ErrorLog errorLog(folder + QStringLiteral("/ErrorLog.txt"), clock);
    SettingsStore settings(folder + QStringLiteral("/config"));
    LogDatabaseModule log(settings, errorLog);
    log.loadAwardSettings();
    const long residentBefore = residentKilobytes();
    log.openLog(logPath);
    std::printf("resident memory of the log read: %ld kB\n", residentKilobytes() - residentBefore);
    if (!log.isLogOpen()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(logPath));
        return 1;
    }

    const int count = parser.value(lookupsOption).toInt();
    const QStringList prefixes{QStringLiteral("K"), QStringLiteral("DL"), QStringLiteral("JA"),
                               QStringLiteral("ZZ")};
    QStringList calls;
    for (int i = 0; i < 1000; ++i)
        calls << syntheticCallsign(i * 7); // some in the log, some not
    const auto call = [&](int i) { return calls[i % calls.size()]; };
    const auto prefix = [&](int i) { return prefixes[i % prefixes.size()]; };
    volatile int sink = 0;
    std::printf("median per lookup, from memory:\n");
    std::printf("  GetCountryProgress  %8.0f ns\n", medianNanoseconds(count, [&](int i) {
                    sink = sink + log.getCountryProgress(prefix(i)).size();
                }));
    std::printf("  GetBandProgress     %8.0f ns\n", medianNanoseconds(count, [&](int i) {
                    sink = sink + log.getBandProgress(prefix(i), QStringLiteral("20M")).size();
                }));
    std::printf("  GetModeProgress     %8.0f ns\n", medianNanoseconds(count, [&](int i) {
                    sink = sink + log.getModeProgress(prefix(i), QStringLiteral("CW")).size();
                }));
    std::printf("  CallWorkedOnBand    %8.0f ns\n", medianNanoseconds(count, [&](int i) {
                    sink = sink + log.callWorkedOnBand(call(i), QStringLiteral("20M"));
                }));
    std::printf("  CallWorkedInMode    %8.0f ns\n", medianNanoseconds(count, [&](int i) {
                    sink = sink + log.callWorkedInMode(call(i), QStringLiteral("SSB"));
                }));
    std::printf("  CallWorked          %8.0f ns\n",
                medianNanoseconds(count, [&](int i) { sink = sink + log.callWorked(call(i)); }));
    // What opening the log costs, and what every commit of the logging program costs this
    // program's reader beside the event loop: the whole log read.
    std::printf("read of the whole log (open; each change of the file, off the event loop): %.1f ms median\n",
                medianNanoseconds(1, [&](int) {
                    log.openLog(logPath);
                    sink = sink + log.isLogOpen();
                }) / 1e6);
    if (parser.isSet(keepOption))
        std::printf("kept %s and %s\n", qPrintable(adif), qPrintable(logPath));
    return 0;
}
