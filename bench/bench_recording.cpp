// Recording throughput: spot requests from EnqueueSpot until the entry is stored and shown
// by the grid's model, into databases of several sizes, next to the raw SQLite insert rate
// of the same machine. Prints medians; it never fails on time.
//
//   bench_recording [--runs N] [--spots N] [--cache DIR] [--quick | --only NAME] [--without-model]
//                   [--dxcc DXCC.db --log Log.db]
//
// --without-model leaves the grid's model out, to show what the model itself costs.

#include "common/ErrorLog.h"
#include "common/LocaleInfo.h"
#include "config/SettingsStore.h"
#include "knowledge/dxcc/DxccResolver.h"
#include "knowledge/log/LogDatabaseModule.h"
#include "knowledge/log/LogSpotAnnotator.h"
#include "knowledge/log/SyntheticAdif.h"
#include "links/NoSiblingLinks.h"
#include "spots/SpotParameters.h"
#include "spots/SpotQueue.h"
#include "spots/SpotRecorder.h"
#include "spots/SpotSchema.h"
#include "spots/SpotStore.h"
#include "support/ManualClock.h"
#include "view/DisplayModel.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tallyburn;

namespace {

const QDateTime StreamStart(QDate(2024, 11, 30), QTime(12, 0), QTimeZone::utc());
constexpr int CallPool = 4000;
const char* const Bands[] = {"160M", "80M", "40M", "30M", "20M", "17M", "15M", "12M", "10M"};
const double BandBase[] = {1820, 3510, 7010, 10110, 14010, 18070, 21010, 24895, 28010};
const char* const Modes[] = {"CW", "SSB", "RTTY", "CW"};

QString callsignOf(int i)
{
    return syntheticCallsign(i);
}

// With --dxcc and --log the recorder annotates every new entry from a real DXCC database and
// a real log, as the program does; without them it uses the no-log annotation.
struct Knowledge {
    QString dxccPath;
    QString logPath;
    bool isSet() const { return !dxccPath.isEmpty() && !logPath.isEmpty(); }
};
Knowledge g_knowledge;

// A station sits on one frequency per band; spots of it wander a little.
double stationFrequency(int call, int band, QRandomGenerator& rng)
{
    return BandBase[band] + (call * 37 % 80) + rng.bounded(5) * 0.3;
}

struct Prefill {
    QString name;
    qint64 older;  // entries well before the combination window
    qint64 recent; // entries within the last 60 minutes before the stream starts
};

bool buildPrefill(const QString& path, const Prefill& plan)
{
    {
        ManualClock clock(StreamStart);
        ErrorLog log(path + QStringLiteral(".log"), clock);
        SpotStore store(log);
        if (!store.createSpotDatabase(path))
            return false;
    }
    const QString name = QStringLiteral("prefill");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        q.exec(QStringLiteral("BEGIN"));
        q.prepare(QStringLiteral(
            "INSERT INTO Spots (Callsign, DXCCPrefix, Frequency, FirstTime, LastTime, SpotTime, Source, "
            "Notes, "
            "Network, Band, Mode, Origin, BandWorked, ModeWorked, BandProgress, ModeProgress, BandSought, "
            "ModeSought, "
            "\"Index\", EU, CountryProgress, CountryWorked) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'N', 'N', 'W', 'U', 'Y', 'Y', ?, 'Y', 'F', 'N')"));
        QRandomGenerator rng(42);
        const qint64 total = plan.older + plan.recent;
        // Older entries spread over 30 days, the recent ones over the last hour, in order.
        const qint64 olderSpan = 30LL * 24 * 3600;
        for (qint64 i = 0; i < total && ok; ++i) {
            const QDateTime t = i < plan.older
                                    ? StreamStart.addSecs(-3700 - olderSpan
                                                          + (olderSpan * i) / std::max<qint64>(1, plan.older))
                                    : StreamStart.addSecs(
                                        -3600 + (3600 * (i - plan.older)) / std::max<qint64>(1, plan.recent));
            const int call = static_cast<int>(rng.bounded(CallPool));
            const int band = static_cast<int>(rng.bounded(9));
            const QString stored = spotschema::timeToStored(t);
            q.addBindValue(callsignOf(call));
            q.addBindValue(QString(QStringLiteral("Q") + QChar('A' + call % 26)));
            q.addBindValue(stationFrequency(call, band, rng));
            q.addBindValue(stored);
            q.addBindValue(stored);
            q.addBindValue(stored);
            q.addBindValue(callsignOf(static_cast<int>(rng.bounded(CallPool))));
            q.addBindValue(QStringLiteral("CQ CQ"));
            q.addBindValue(QStringLiteral("Node1"));
            q.addBindValue(QLatin1String(Bands[band]));
            q.addBindValue(QLatin1String(Modes[rng.bounded(4)]));
            q.addBindValue(QStringLiteral("EU"));
            q.addBindValue(static_cast<qint32>(i + 1));
            ok = q.exec();
            if (!ok)
                std::fprintf(stderr, "prefill: %s\n", qPrintable(q.lastError().text()));
        }
        ok = ok && q.exec(QStringLiteral("COMMIT"));
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QSqlDatabase::removeDatabase(name);
    QFile::remove(path + QStringLiteral(".log"));
    return ok;
}

QString cachedPrefill(const QString& cacheDir, const Prefill& plan)
{
    const QString path =
        cacheDir + QStringLiteral("/%1-%2-%3.db").arg(plan.name).arg(plan.older).arg(plan.recent);
    if (QFile::exists(path))
        return path;
    QElapsedTimer t;
    t.start();
    std::printf("  building %s ...", qPrintable(QDir::toNativeSeparators(path)));
    std::fflush(stdout);
    if (!buildPrefill(path + QStringLiteral(".part"), plan)) {
        std::printf(" failed\n");
        return {};
    }
    QFile::rename(path + QStringLiteral(".part"), path);
    std::printf(" %.1f s\n", t.elapsed() / 1000.0);
    return path;
}

std::vector<SpotRequest> makeStream(int count, quint32 seed, std::vector<qint64>* clockSecs)
{
    QRandomGenerator rng(seed);
    std::vector<SpotRequest> stream;
    stream.reserve(count);
    const char* notes[] = {"", "CQ", "up 2", "TNX QSO", "5NN", "loud", "QRZ?"};
    for (int i = 0; i < count; ++i) {
        // About 20 spots per second of stream time: a big contest's skimmer feed.
        const qint64 secs = i / 20;
        clockSecs->push_back(secs);
        const QDateTime now = StreamStart.addSecs(secs);
        // Popular stations come back often within the hour.
        const double u = rng.generateDouble();
        const int call = static_cast<int>(u * u * CallPool);
        const int band = static_cast<int>((call + rng.bounded(3)) % 9);
        SpotRequest r;
        r.callsign = callsignOf(call);
        r.frequency = QString::number(stationFrequency(call, band, rng), 'f', 1);
        r.time = now.toString(QStringLiteral("HHmm")) + QLatin1Char('Z');
        r.date = now.toString(QStringLiteral("M/d/yyyy"));
        r.spotter = callsignOf(static_cast<int>(rng.bounded(CallPool)));
        r.network = QStringLiteral("Node%1").arg(rng.bounded(4));
        r.band = QLatin1String(Bands[band]);
        r.mode = QLatin1String(Modes[rng.bounded(4)]);
        r.origin = QStringLiteral("EU");
        r.notes = QLatin1String(notes[rng.bounded(7)]);
        stream.push_back(r);
    }
    return stream;
}

struct RunResult {
    double spotsPerSecond = 0;
    qint64 added = 0;
    qint64 changed = 0;
};

RunResult runStream(const QString& prefillPath, const std::vector<SpotRequest>& stream,
                    const std::vector<qint64>& clockSecs, bool withModel)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Spots.db");
    if (!prefillPath.isEmpty())
        QFile::copy(prefillPath, path);
    ManualClock clock(StreamStart);
    ErrorLog log(dir.path() + QStringLiteral("/ErrorLog.txt"), clock);
    SpotStore store(log);
    if (prefillPath.isEmpty())
        store.createSpotDatabase(path);
    store.openSpotdatabase(path);
    if (!store.isSpotDatabaseOpen()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return {};
    }
    SettingsStore settings(dir.path() + QStringLiteral("/config"));
    NoSiblingLinks siblings;
    DxccResolver dxcc(log, siblings);
    // Without --dxcc and --log no database is open: every entry gets "?" and nothing worked.
    LogDatabaseModule operatorLog(settings, log);
    if (g_knowledge.isSet()) {
        if (!dxcc.openDXCCDatabase(g_knowledge.dxccPath)
            || !(operatorLog.openLog(g_knowledge.logPath), operatorLog.isLogOpen())) {
            std::fprintf(stderr, "cannot open %s or %s\n", qPrintable(g_knowledge.dxccPath),
                         qPrintable(g_knowledge.logPath));
            return {};
        }
    }
    LogSpotAnnotator annotator(operatorLog, g_knowledge.isSet() ? &dxcc : nullptr);
    FixedSpotParameters parameters;
    const LocaleInfo locale(QLocale(QLocale::English, QLocale::UnitedStates)); // spot dates as M/d/yyyy
    SpotRecorder recorder(store, annotator, siblings, parameters, clock, log, locale);
    SpotQueue queue(log);
    queue.setSink(&recorder);
    // The grid's model takes every change, as in the program: a spot counts once it is
    // stored and visible there.
    DisplayModel model(QSqlDatabase::database(store.connectionName(), false), &log);
    if (withModel) {
        model.setSortOrder(SpotField::LastTime);
        QObject::connect(&store, &SpotStore::entryAdded, &model, &DisplayModel::onEntryAdded);
        QObject::connect(&store, &SpotStore::entryChanged, &model, &DisplayModel::onEntryChanged);
    }
    RunResult result;
    QObject::connect(&store, &SpotStore::entryAdded, &store, [&] { ++result.added; });
    QObject::connect(&store, &SpotStore::entryChanged, &store, [&] { ++result.changed; });

    QElapsedTimer elapsed;
    elapsed.start();
    size_t next = 0;
    while (next < stream.size() || queue.waitingCount() > 0 || queue.isBusy()) {
        // A source fills what the ring holds; the event loop drains it on its timer.
        while (next < stream.size() && queue.waitingCount() < SpotQueue::SlotCount) {
            clock.set(StreamStart.addSecs(clockSecs[next]));
            queue.enqueueSpot(stream[next++]);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    const double seconds = elapsed.nsecsElapsed() / 1e9;
    result.spotsPerSecond = stream.size() / seconds;
    if (QFile::exists(log.pathname()))
        std::fprintf(stderr, "the run logged errors (%s)\n", qPrintable(log.pathname()));
    return result;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The engine alone: one row per transaction, WAL, prepared statement, same table.
double rawInsertRate(int rows)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/raw.db");
    {
        ManualClock clock(StreamStart);
        ErrorLog log(dir.path() + QStringLiteral("/ErrorLog.txt"), clock);
        SpotStore(log).createSpotDatabase(path);
    }
    double rate = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        QSqlQuery insert(db);
        insert.prepare(
            QStringLiteral("INSERT INTO Spots (Callsign, Frequency, LastTime, Band) VALUES (?, ?, ?, ?)"));
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < rows; ++i) {
            q.exec(QStringLiteral("BEGIN"));
            insert.addBindValue(callsignOf(i % CallPool));
            insert.addBindValue(14000.0 + i % 300);
            insert.addBindValue(spotschema::timeToStored(StreamStart.addSecs(i)));
            insert.addBindValue(QStringLiteral("20M"));
            insert.exec();
            q.exec(QStringLiteral("COMMIT"));
        }
        rate = rows / (t.nsecsElapsed() / 1e9);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return rate;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs per database (median)"),
                                  QStringLiteral("n"), QStringLiteral("5"));
    QCommandLineOption spotsOption(QStringLiteral("spots"), QStringLiteral("spots per run"),
                                   QStringLiteral("n"), QStringLiteral("20000"));
    QCommandLineOption cacheOption(
        QStringLiteral("cache"), QStringLiteral("folder for the prefilled databases"), QStringLiteral("dir"),
        QCoreApplication::applicationDirPath() + QStringLiteral("/bench-cache"));
    QCommandLineOption quickOption(QStringLiteral("quick"),
                                   QStringLiteral("skip the 1,000,000-entry database"));
    QCommandLineOption onlyOption(QStringLiteral("only"),
                                  QStringLiteral("run one database only (10k, 1M or contest)"),
                                  QStringLiteral("name"));
    QCommandLineOption withoutModelOption(QStringLiteral("without-model"),
                                          QStringLiteral("leave the grid's model out"));
    QCommandLineOption dxccOption(QStringLiteral("dxcc"), QStringLiteral("annotate with this DXCC database"),
                                  QStringLiteral("file"));
    QCommandLineOption logOption(QStringLiteral("log"),
                                 QStringLiteral("annotate with this operator's log (bench_log --keep)"),
                                 QStringLiteral("file"));
    parser.addOptions({runsOption, spotsOption, cacheOption, quickOption, onlyOption, withoutModelOption,
                       dxccOption, logOption});
    parser.process(app);
    g_knowledge = {parser.value(dxccOption), parser.value(logOption)};
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const int spots = std::max(256, parser.value(spotsOption).toInt());
    const QString cache = parser.value(cacheOption);
    QDir().mkpath(cache);

    std::vector<Prefill> prefills{{QStringLiteral("10k"), 9000, 1000},
                                  {QStringLiteral("1M"), 999000, 1000},
                                  {QStringLiteral("contest"), 10000, 75000}};
    if (parser.isSet(quickOption))
        prefills.erase(prefills.begin() + 1);
    if (parser.isSet(onlyOption)) {
        const QString only = parser.value(onlyOption);
        std::erase_if(prefills,
                      [&only](const Prefill& p) { return p.name.compare(only, Qt::CaseInsensitive) != 0; });
        if (prefills.empty()) {
            std::fprintf(stderr, "no database is called %s\n", qPrintable(only));
            return 2;
        }
    }

    std::vector<qint64> clockSecs;
    const std::vector<SpotRequest> stream = makeStream(spots, 7, &clockSecs);
    std::printf("recording %d spots per run, %d runs per database%s\n", spots, runs,
                parser.isSet(withoutModelOption) ? ", without the model" : "");

    std::vector<double> raw;
    for (int i = 0; i < runs; ++i)
        raw.push_back(rawInsertRate(2000));
    const double rawMedian = median(raw);

    std::vector<std::pair<QString, double>> results;
    for (const Prefill& p : prefills) {
        const QString path = cachedPrefill(cache, p);
        if (path.isEmpty())
            return 1;
        std::vector<double> rates;
        RunResult last;
        for (int i = 0; i < runs; ++i) {
            last = runStream(path, stream, clockSecs, !parser.isSet(withoutModelOption));
            rates.push_back(last.spotsPerSecond);
        }
        const double m = median(rates);
        results.emplace_back(p.name, m);
        std::printf(
            "  %-8s %8lld entries (%lld in the last hour): median %8.0f spots/s  (min %.0f, max %.0f; "
            "%lld new, %lld combined per run)\n",
            qPrintable(p.name), p.older + p.recent, p.recent, m,
            *std::min_element(rates.begin(), rates.end()), *std::max_element(rates.begin(), rates.end()),
            last.added, last.changed);
    }
    std::printf("  raw SQLite insert, one row per transaction (WAL): median %.0f rows/s\n", rawMedian);
    double small = 0, big = 0;
    for (const auto& [name, rate] : results) {
        if (name == QLatin1String("10k"))
            small = rate;
        if (name == QLatin1String("1M"))
            big = rate;
    }
    if (small > 0 && big > 0)
        std::printf("  per-spot cost ratio 1M / 10k: %.2f (target <= 1.5)\n", small / big);
    return 0;
}
