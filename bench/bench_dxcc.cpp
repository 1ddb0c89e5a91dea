// Cost of one DXCC lookup against the real country file, from the tables in memory (as a run
// resolves) and from the file (the reference), in one run: the recorder resolves every new
// entry and the cluster parser every spotter. The callsigns are those of MASTER.SCP, so a
// lookup meets real prefixes, exact calls and portable forms. Prints medians of several
// rounds and the ratio of the two ways; it never passes or fails on time.
//
//   bench_dxcc [cty.dat] [MASTER.SCP]
#include "common/Clock.h"
#include "common/ErrorLog.h"
#include "knowledge/dxcc/CountryFileImport.h"
#include "knowledge/dxcc/DxccResolver.h"
#include "links/NoSiblingLinks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tallyburn;

namespace {

constexpr int Rounds = 7;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median nanoseconds per lookup over the rounds.
double timeLookups(DxccResolver& resolver, const QStringList& calls, int lookups, bool origin, bool batched)
{
    std::vector<double> rounds;
    volatile int sink = 0;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < lookups; ++i) {
            // Batches of 256, as a drain pass of the recorder asked before the tables were
            // held in memory.
            if (batched && i % 256 == 0) {
                resolver.endLookupBatch();
                resolver.beginLookupBatch();
            }
            const QString& call = calls[(i + round * lookups) % calls.size()];
            if (origin)
                sink = sink + int(resolver.getOrigin(call).value_or(OriginArea::Unknown));
            else
                sink = sink + int(resolver.lookupSpotPrefix(call).size());
        }
        resolver.endLookupBatch();
        rounds.push_back(double(timer.nsecsElapsed()) / lookups);
    }
    return median(rounds);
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
    const QString countryFile =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/share/hamradio-files/cty.dat");
    const QString callList =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/usr/share/hamradio-files/MASTER.SCP");
    QTemporaryDir dir;
    const QString database = dir.path() + QStringLiteral("/DXCC.db");
    QElapsedTimer importTimer;
    importTimer.start();
    const CountryFileImportResult imported = CountryFileImport::importFile(countryFile, database);
    if (!imported.ok) {
        std::fprintf(stderr, "import failed: %s\n", qPrintable(imported.error));
        return 1;
    }
    std::printf("import of %s: %lld ms (%s)\n", qPrintable(countryFile),
                static_cast<long long>(importTimer.elapsed()), qPrintable(imported.counts()));

    QFile in(callList);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(callList));
        return 1;
    }
    // Every call of the list, and every seventh also in a portable form.
    QStringList distinct;
    while (!in.atEnd()) {
        const QString call = QString::fromLatin1(in.readLine()).trimmed();
        if (call.isEmpty() || call.startsWith(u'#'))
            continue;
        distinct << call;
        if (distinct.size() % 7 == 0)
            distinct << call + QStringLiteral("/P") << QStringLiteral("EA8/") + call;
    }
    // A feed repeats its spotters all day: a dozen calls asked again and again.
    const QStringList repeated = distinct.mid(1000, 12);
    std::printf("%lld callsigns from %s\n", static_cast<long long>(distinct.size()), qPrintable(callList));

    SystemClock clock;
    ErrorLog log(dir.path() + QStringLiteral("/ErrorLog.txt"), clock);
    NoSiblingLinks siblings;

    // What the memory tables cost at open and at every change of the file.
    std::vector<double> opens;
    for (int round = 0; round < Rounds; ++round) {
        DxccResolver resolver(log, siblings);
        QElapsedTimer timer;
        timer.start();
        if (!resolver.openDXCCDatabase(database))
            return 1;
        opens.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("open with the tables read into memory: median %.1f ms\n", median(opens));

    DxccResolver file(log, siblings, DxccResolver::Storage::File);
    if (!file.openDXCCDatabase(database))
        return 1;
    const long residentBefore = residentKilobytes();
    DxccResolver memory(log, siblings, DxccResolver::Storage::Memory);
    if (!memory.openDXCCDatabase(database))
        return 1;
    std::printf("resident memory of the tables: %ld kB\n", residentKilobytes() - residentBefore);
    constexpr int Lookups = 20000;
    struct Case {
        const char* label;
        const QStringList* calls;
    };
    const Case cases[] = {{"distinct callsigns", &distinct}, {"repeated callsigns", &repeated}};
    std::printf("\n%-18s %-16s %10s %14s %10s %12s %13s\n", "calls", "lookup", "file ns", "file, batched",
                "memory ns", "memory /s", "file / memory");
    for (const Case& c : cases)
        for (const bool origin : {false, true}) {
            const double fileAlone = timeLookups(file, *c.calls, Lookups, origin, false);
            const double fileBatched = timeLookups(file, *c.calls, Lookups, origin, true);
            const double inMemory = timeLookups(memory, *c.calls, Lookups * 10, origin, false);
            std::printf("%-18s %-16s %10.0f %14.0f %10.0f %12.0f %6.1f, %5.1f\n", c.label,
                        origin ? "getOrigin" : "lookupSpotPrefix", fileAlone, fileBatched, inMemory,
                        1e9 / inMemory, fileAlone / inMemory, fileBatched / inMemory);
        }
    std::printf("(medians of %d rounds; file / memory: alone, and in batches of 256; one run)\n", Rounds);
    return 0;
}
