// Cost of one DXCC lookup against the real country file: the recorder resolves every new
// entry and the cluster parser every spotter, so a lookup must stay in microseconds.
// Prints medians of several rounds; it never passes or fails on time.
#include "common/Clock.h"
#include "common/ErrorLog.h"
#include "knowledge/dxcc/CountryFileImport.h"
#include "knowledge/dxcc/DxccResolver.h"
#include "links/NoSiblingLinks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

using namespace tallyburn;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString countryFile =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/share/hamradio-files/cty.dat");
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

    SystemClock clock;
    ErrorLog log(dir.path() + QStringLiteral("/ErrorLog.txt"), clock);
    NoSiblingLinks siblings;
    DxccResolver resolver(log, siblings);
    if (!resolver.openDXCCDatabase(database))
        return 1;
    // A mix like a busy cluster feed: plain calls, skimmer suffixes, portables, unknowns.
    const QStringList calls{
        QStringLiteral("W1AW"),       QStringLiteral("DL1ABC"),   QStringLiteral("K1TTT-#"),
        QStringLiteral("JA1ABC/P"),   QStringLiteral("KH6/W1AW"), QStringLiteral("VE3NE"),
        QStringLiteral("3D2ABC/R"),   QStringLiteral("UA9ABC"),   QStringLiteral("AH6K"),
        QStringLiteral("EA8/DL1ABC"), QStringLiteral("Q1ABC"),    QStringLiteral("G4ABC/MM")};
    // Distinct callsigns, more than the resolver remembers: every lookup reaches the database.
    QStringList distinct;
    const QStringList prefixes{QStringLiteral("W"),   QStringLiteral("DL"), QStringLiteral("JA"),
                               QStringLiteral("VE"),  QStringLiteral("UA"), QStringLiteral("PY"),
                               QStringLiteral("EA8"), QStringLiteral("KH6")};
    for (int i = 0; distinct.size() < 40000; ++i)
        distinct << prefixes[i % prefixes.size()] + QString::number(i % 10)
                        + QString::number(i, 36).toUpper().rightJustified(3, QLatin1Char('A'));
    constexpr int Lookups = 100000;
    struct Case {
        const char* label;
        const QStringList* list;
        bool batched; // in read batches of 256 lookups, as a drain pass of the recorder asks
    };
    const Case cases[] = {{"seen before", &calls, false},
                          {"distinct", &distinct, false},
                          {"distinct, batches of 256,", &distinct, true}};
    for (const Case& c : cases)
        for (const bool origin : {false, true}) {
            std::vector<double> rounds;
            for (int round = 0; round < 7; ++round) {
                QElapsedTimer timer;
                timer.start();
                for (int i = 0; i < Lookups; ++i) {
                    if (c.batched && i % 256 == 0) {
                        resolver.endLookupBatch();
                        resolver.beginLookupBatch();
                    }
                    const QString& call = (*c.list)[i % c.list->size()];
                    if (origin)
                        resolver.getOrigin(call);
                    else
                        resolver.lookupSpotPrefix(call);
                }
                resolver.endLookupBatch();
                rounds.push_back(static_cast<double>(timer.nsecsElapsed()) / Lookups / 1000.0);
            }
            std::sort(rounds.begin(), rounds.end());
            std::printf("%s, %s callsigns: median %.2f us per lookup (best %.2f, worst %.2f)\n",
                        origin ? "getOrigin" : "lookupSpotPrefix", c.label, rounds[rounds.size() / 2],
                        rounds.front(), rounds.back());
        }
    return 0;
}
