// Recording throughput: spot requests from EnqueueSpot until the entry is stored and shown
// by the grid's model, into databases of several sizes, next to the raw SQLite insert rate
// of the same machine. Prints medians; it never fails on time.
//
//   bench_recording [--runs N] [--spots N] [--cache DIR] [--quick | --only NAME] [--without-model]
//                   [--dxcc DXCC.db --log Log.db] [--no-raw] [--pass-budget]
//
// --without-model leaves the grid's model out, to show what the model itself costs; --no-raw
// leaves out the raw SQLite references, for a profile of recording alone. The share of raw is
// recording's rate over raw SQLite's rate of 256 full rows per transaction, in the same run.
// The source keeps the queue full, and every drain pass takes the whole ring of 256 unless
// --pass-budget keeps the program's time budget of a pass.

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

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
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
// Whether the queue's pass budget is lifted, so that every drain pass takes all 256 waiting
// spots as the queue kept full gives them, however slow the run.
bool g_fullPasses = true;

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
    qint64 passes = 0; // drain passes that recorded something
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
    if (g_fullPasses) // every pass takes the whole ring, however slow the run (a profile)
        queue.setPassBudgetMs(std::numeric_limits<int>::max());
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
    QObject::connect(&store, &SpotStore::noticesAboutToBePublished, &store, [&] { ++result.passes; });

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

// The engine alone, as the limit recording is measured against: rows of all thirty fields
// with the values a new entry of the stream gets, made before the clock starts and bound
// without copies into one prepared statement, into the same table (same indexes, WAL, the
// store's synchronous level and page cache) on the same disk, `perTransaction` rows to a
// transaction.
struct RawRows {
    std::vector<std::array<QByteArray, SpotFieldCount>> texts; // empty where the field is no text
    std::vector<double> frequencies;
};

RawRows makeRawRows(int rows)
{
    QRandomGenerator rng(11);
    const char* const origins[] = {"EU", "NA-E", "AS", "SA"};
    RawRows made;
    made.texts.resize(size_t(rows));
    for (int i = 0; i < rows; ++i) {
        const int call = static_cast<int>(rng.bounded(CallPool));
        const int band = static_cast<int>(rng.bounded(9));
        const QByteArray stored = spotschema::timeToStored(StreamStart.addSecs(i / 20)).toUtf8();
        const QByteArray origin(origins[rng.bounded(4)]);
        auto& t = made.texts[size_t(i)];
        const auto set = [&t](SpotField f, const QByteArray& value) { t[size_t(f)] = value; };
        set(SpotField::Callsign, callsignOf(call).toUtf8());
        set(SpotField::DXCCPrefix, QByteArray("Q") + char('A' + call % 26));
        set(SpotField::FirstTime, stored);
        set(SpotField::LastTime, stored);
        set(SpotField::SpotTime, stored);
        set(SpotField::Source, callsignOf(static_cast<int>(rng.bounded(CallPool))).toUtf8());
        set(SpotField::Notes, QByteArray("CQ TEST 599 ") + QByteArray::number(i % 1000));
        set(SpotField::Network, QByteArray("Node") + QByteArray::number(rng.bounded(4)));
        set(SpotField::Band, QByteArray(Bands[band]));
        set(SpotField::Mode, QByteArray(Modes[rng.bounded(4)]));
        set(SpotField::Origin, origin);
        for (SpotField f : {SpotField::BandWorked, SpotField::ModeWorked, SpotField::BandSought,
                            SpotField::ModeSought, SpotField::CountryWorked})
            set(f, QByteArray(rng.bounded(2) ? "Y" : "N"));
        set(SpotField::BandProgress, QByteArray("W"));
        set(SpotField::ModeProgress, QByteArray("U"));
        set(SpotField::CountryProgress, QByteArray("F"));
        const int flag = spotFieldByName(SpotStore::originFlagField(QString::fromLatin1(origin)));
        for (int f = int(SpotField::UN); f <= int(SpotField::OC); ++f)
            t[size_t(f)] = f == flag ? QByteArray("Y") : QByteArray("N");
        made.frequencies.push_back(stationFrequency(call, band, rng));
    }
    return made;
}

double rawInsertRate(const RawRows& made, int perTransaction)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/raw.db");
    {
        ManualClock clock(StreamStart);
        ErrorLog log(dir.path() + QStringLiteral("/ErrorLog.txt"), clock);
        SpotStore(log).createSpotDatabase(path);
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "raw: cannot open %s\n", qPrintable(path));
        sqlite3_close(db);
        return 0;
    }
    // As the store sets up its connection: WAL, the engine's default synchronous level
    // (FULL), a page cache of 64 MiB.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
    const QByteArray sql =
        QStringLiteral("INSERT INTO Spots (%1) VALUES (?%2)")
            .arg(spotschema::columnList(), QStringLiteral(", ?").repeated(SpotFieldCount - 1))
            .toUtf8();
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v3(db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &insert, nullptr);
    const int rows = int(made.texts.size());
    bool ok = insert != nullptr;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < rows && ok; ++i) {
        if (i % perTransaction == 0)
            ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        const auto& texts = made.texts[size_t(i)];
        for (int f = 0; f < SpotFieldCount; ++f) {
            if (f == int(SpotField::Frequency))
                sqlite3_bind_double(insert, f + 1, made.frequencies[size_t(i)]);
            else if (f == int(SpotField::Index))
                sqlite3_bind_int64(insert, f + 1, i + 1);
            else
                sqlite3_bind_text(insert, f + 1, texts[size_t(f)].constData(), int(texts[size_t(f)].size()),
                                  SQLITE_STATIC);
        }
        ok = ok && sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
        if ((i + 1) % perTransaction == 0 || i + 1 == rows)
            ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    const double rate = rows / (t.nsecsElapsed() / 1e9);
    if (!ok)
        std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(db));
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return ok ? rate : 0;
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
    QCommandLineOption passBudgetOption(QStringLiteral("pass-budget"),
                                        QStringLiteral("keep the program's 25 ms budget of a drain pass, "
                                                       "which ends a slow pass before the ring is empty"));
    QCommandLineOption noRawOption(QStringLiteral("no-raw"),
                                   QStringLiteral("leave the raw SQLite references out (for a profile)"));
    parser.addOptions({runsOption, spotsOption, cacheOption, quickOption, onlyOption, withoutModelOption,
                       dxccOption, logOption, noRawOption, passBudgetOption});
    parser.process(app);
    g_fullPasses = !parser.isSet(passBudgetOption);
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

    // Rounds: both raw references, then every database once, so that the disk's mood is
    // shared by the figures that are compared. The recording runs keep the queue full (a
    // source refills the ring before every drain pass), so each pass takes up to 256 spots.
    const bool withRaw = !parser.isSet(noRawOption);
    const RawRows rawSingle = withRaw ? makeRawRows(2000) : RawRows{};
    const RawRows rawBatched = withRaw ? makeRawRows(256 * 40) : RawRows{};
    std::vector<double> raw1, raw256;
    std::vector<std::vector<double>> rates(prefills.size());
    std::vector<RunResult> last(prefills.size());
    std::vector<QString> paths;
    for (const Prefill& p : prefills) {
        paths.push_back(cachedPrefill(cache, p));
        if (paths.back().isEmpty())
            return 1;
    }
    for (int i = 0; i < runs; ++i) {
        if (withRaw) {
            raw1.push_back(rawInsertRate(rawSingle, 1));
            raw256.push_back(rawInsertRate(rawBatched, 256));
        }
        for (size_t d = 0; d < prefills.size(); ++d) {
            last[d] = runStream(paths[d], stream, clockSecs, !parser.isSet(withoutModelOption));
            rates[d].push_back(last[d].spotsPerSecond);
        }
    }
    const double raw256Median = median(raw256);
    double small = 0, big = 0;
    for (size_t d = 0; d < prefills.size(); ++d) {
        const Prefill& p = prefills[d];
        const double m = median(rates[d]);
        std::printf(
            "  %-8s %8lld entries (%lld in the last hour): median %8.0f spots/s  (min %.0f, max %.0f; "
            "%lld new, %lld combined, %.0f spots a pass)",
            qPrintable(p.name), p.older + p.recent, p.recent, m,
            *std::min_element(rates[d].begin(), rates[d].end()),
            *std::max_element(rates[d].begin(), rates[d].end()), last[d].added, last[d].changed,
            double(spots) / double(std::max<qint64>(1, last[d].passes)));
        if (raw256Median > 0)
            std::printf(", share of raw %.1f %%", 100.0 * m / raw256Median);
        std::printf("\n");
        if (p.name == QLatin1String("10k"))
            small = m;
        if (p.name == QLatin1String("1M"))
            big = m;
    }
    if (withRaw) {
        std::printf(
            "  raw SQLite insert of full rows (WAL, synchronous FULL), 1 row per transaction:    median "
            "%8.0f rows/s\n",
            median(raw1));
        std::printf(
            "  raw SQLite insert of full rows (WAL, synchronous FULL), 256 rows per transaction: median "
            "%8.0f rows/s (share of raw = spots/s over this)\n",
            raw256Median);
    }
    if (small > 0 && big > 0)
        std::printf("  per-spot cost ratio 1M / 10k: %.2f (target <= 1.5)\n", small / big);
    return 0;
}
