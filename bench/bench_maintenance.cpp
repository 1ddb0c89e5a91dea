// Maintenance of a large spot database: pruning half of a 1,000,000-entry file, clearing
// such a file, and an award update of one entity with 5,000 entries in it. Each run works on
// a fresh copy of a cached prefilled file, with the grid's model attached as in the program
// (LastTime order, no filter), and times the call until it returns: transaction, commit,
// recount and the model following. Prints medians; it never fails on time.
//
//   bench_maintenance [--runs N] [--cache DIR] [--entries N]

#include "common/ErrorLog.h"
#include "common/LocaleInfo.h"
#include "common/UserMessages.h"
#include "spots/SpotMaintenance.h"
#include "spots/SpotSchema.h"
#include "spots/SpotStore.h"
#include "support/ManualClock.h"
#include "view/DisplayModel.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tallyburn;

namespace {

// First entry's time, the manual clocks' time and the base of the prune date; the three must agree
// for the cut to fall in the middle of the file.
const QDateTime Start(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());
// Lower bound of the file's size too. Only sizes that are a multiple of it give exactly this many
// QA entries: 12,000 entries give a step of 2 and so 6,000 of them.
constexpr int AwardEntries = 5000;
const char* const Bands[] = {"160M", "80M", "40M", "30M", "20M", "17M", "15M", "12M", "10M", "6M"};
// The band changes with each entry and the mode after every ten, so the pattern repeats after 50:
// entry 23 is on 30M in RTTY.
const char* const Modes[] = {"CW", "SSB", "RTTY", "CW", "PSK"};

bool fillFile(const QSqlDatabase& db, qint64 entries);

// One entry a minute from 2024-01-01; every (entries / 5,000)th entry is of prefix QA, the
// others of 300 other prefixes.
bool buildFile(const QString& path, qint64 entries)
{
    ManualClock clock(Start);
    ErrorLog log(path + QStringLiteral(".log"), clock);
    SpotStore store(log);
    if (!store.createSpotDatabase(path))
        return false;
    store.openSpotdatabase(path);
    // The open call's outcome is read from the store's state, here and in runOnCopy.
    if (!store.isSpotDatabaseOpen())
        return false;
    if (!fillFile(store.database(), entries))
        return false;
    store.closeSpotDatabase();
    // Reached only on success, so a failed build leaves its log beside the .part file.
    QFile::remove(path + QStringLiteral(".log"));
    return true;
}

// Every query is gone before the store closes its connection.
bool fillFile(const QSqlDatabase& db, qint64 entries)
{
    QSqlQuery q(db);
    // SQLite then doesn't wait for the disk. A crash may ruin the file, but it still has its .part
    // name and is built again. The setting belongs to this connection and is not stored, so the
    // timed runs don't inherit it.
    q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    // One transaction around all the inserts; without it each row would be a commit of its own.
    q.exec(QStringLiteral("BEGIN"));
    // The quoted '?' are stored text, not placeholders: nine values are bound, at positions 0 to
    // 8.
    if (!q.prepare(QStringLiteral(
            "INSERT INTO Spots (Callsign, DXCCPrefix, Frequency, FirstTime, LastTime, SpotTime,"
            " Source, Network, Band, Mode, Origin, BandWorked, ModeWorked, BandProgress,"
            " ModeProgress, BandSought, ModeSought, \"Index\", EU, CountryProgress,"
            " CountryWorked) VALUES (?, ?, ?, ?, ?, ?, 'QA9ZZ', 'Node1', ?, ?, 'EU', 'N', 'N',"
            " '?', '?', 'Y', 'Y', ?, 'Y', '?', 'N')"))) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return false;
    }
    // Step between QA entries: 1,000,000 / 5,000 = 200. The floor of 1 keeps the modulo below from
    // dividing by zero.
    const qint64 every = std::max<qint64>(1, entries / AwardEntries);
    for (qint64 i = 0; i < entries; ++i) {
        const QString time = spotschema::timeToStored(Start.addSecs(60 * i));
        const bool award = i % every == 0;
        const int call = int(i % 20000);
        // Calls repeat after 20,000 entries and carry their prefix: entries 301 and 20,301 are
        // both X1K301 with prefix X1, in a file of a million.
        q.bindValue(0, award ? QStringLiteral("QA%1BC").arg(call % 50)
                             : QStringLiteral("X%1K%2").arg(call % 300).arg(call));
        q.bindValue(1, award ? QStringLiteral("QA") : QStringLiteral("X%1").arg(call % 300));
        q.bindValue(2, 14000.0 + double(i % 300));
        q.bindValue(3, time);
        q.bindValue(4, time);
        q.bindValue(5, time);
        q.bindValue(6, QString::fromLatin1(Bands[i % 10]));
        q.bindValue(7, QString::fromLatin1(Modes[(i / 10) % 5]));
        q.bindValue(8, qint64(i + 1));
        // Returning here leaves the transaction uncommitted, and buildFile reports the failure
        // before the file can get its final name.
        if (!q.exec()) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return QSqlQuery(db).exec(QStringLiteral("COMMIT"));
}

// Returns the path of the prefilled file, building it when absent, or an empty string on failure.
// The name holds only the entry count and a file found is used as it is, so after a change to
// fillFile or the schema the cached files must be deleted.
QString cachedFile(const QString& cacheDir, qint64 entries)
{
    QDir().mkpath(cacheDir);
    const QString path = cacheDir + QStringLiteral("/maintenance-%1.db").arg(entries);
    if (QFile::exists(path))
        return path;
    std::printf("building %s ...\n", qPrintable(path));
    std::fflush(stdout);
    // Leftovers of an interrupted build, with SQLite's side files, which must not be paired with a
    // new database of the same name.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QStringLiteral(".part") + QLatin1String(suffix));
    if (!buildFile(path + QStringLiteral(".part"), entries))
        return QString();
    // The final name appears only after a complete build, so an interrupted one is never mistaken
    // for a usable cache.
    QFile::rename(path + QStringLiteral(".part"), path);
    return path;
}

// Sends messages to stderr, so that nothing waits for an answer and the results on stdout stay
// unmixed.
class QuietMessages final : public UserMessages {
public:
    void showMessage(const QString& text) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
};

// Takes its own copy, so the caller's order survives the sort. An even count gives the upper of
// the two middle values: the third smallest of four.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The defaults describe a failed run; runOnCopy returns them untouched when the copy can't be
// opened.
struct Outcome {
    double ms = 0;
    qint64 entries = 0;
    bool ok = false;
};

// One run on a fresh copy: open it as the program does, attach the model, then time `action`.
// `prepare` runs on the open store before the clock starts.
Outcome runOnCopy(const QString& source, const QString& workDir, bool withModel,
                  const std::function<void(SpotStore&)>& prepare,
                  const std::function<MaintenanceResult(SpotMaintenance&)>& action)
{
    const QString path = workDir + QStringLiteral("/Spots.db");
    // QFile::copy does not overwrite, so the previous run's file has to go first, and its side
    // files with it.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    QFile::copy(source, path);
    ManualClock clock(Start);
    ErrorLog log(workDir + QStringLiteral("/ErrorLog.txt"), clock);
    LocaleInfo locale(QLocale(QLocale::English, QLocale::UnitedStates));
    QuietMessages messages;
    SpotStore store(log);
    DisplayModel model(QSqlDatabase(), &log);
    if (withModel) {
        // Connected before the store opens, so that a reset emitted during the open already
        // reaches the model, which gets its database only through that signal.
        QObject::connect(&store, &SpotStore::entryChanged, &model, &DisplayModel::onEntryChanged);
        // The model lets go of its connection handle before the store closes the connection.
        QObject::connect(&store, &SpotStore::aboutToClose, &model,
                         [&] { model.setDatabase(QSqlDatabase()); });
        QObject::connect(&store, &SpotStore::entriesReset, &model, [&] {
            if (store.isSpotDatabaseOpen()) {
                model.setDatabase(store.database());
                model.onEntriesReset();
            }
        });
    }
    store.openSpotdatabase(path);
    Outcome outcome;
    if (!store.isSpotDatabaseOpen())
        return outcome;
    if (prepare)
        prepare(store);
    SpotMaintenance maintenance(store, locale, messages, log);
    QElapsedTimer timer;
    timer.start();
    const MaintenanceResult result = action(maintenance);
    outcome.ms = double(timer.nsecsElapsed()) / 1e6;
    outcome.entries = result.entries;
    outcome.ok = result.done();
    // Checked after the clock is read, so it costs the result nothing; a mismatch is printed but
    // doesn't mark the run as failed.
    if (withModel && model.rowCount() != store.entryCount())
        std::fprintf(stderr, "model shows %d rows of %lld\n", model.rowCount(), store.entryCount());
    // Closed while the model still exists, so that aboutToClose can detach it.
    store.closeSpotDatabase();
    return outcome;
}

// Shows the entry count of the last run, and FAILED if even one run failed. The list must not be
// empty, as the minimum and maximum are dereferenced; main makes at least one run.
void report(const char* name, const std::vector<Outcome>& outcomes)
{
    std::vector<double> ms;
    qint64 entries = 0;
    bool ok = true;
    for (const Outcome& o : outcomes) {
        ms.push_back(o.ms);
        entries = o.entries;
        ok = ok && o.ok;
    }
    const auto [low, high] = std::minmax_element(ms.begin(), ms.end());
    std::printf("%-48s median %9.1f ms  (min %.1f, max %.1f)  %lld entries%s\n", name, median(ms), *low,
                *high, entries, ok ? "" : "  FAILED");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs per case"),
                                  QStringLiteral("N"), QStringLiteral("5"));
    QCommandLineOption cacheOption(QStringLiteral("cache"), QStringLiteral("folder of prefilled files"),
                                   QStringLiteral("DIR"),
                                   QCoreApplication::applicationDirPath() + QStringLiteral("/bench-cache"));
    QCommandLineOption entriesOption(QStringLiteral("entries"), QStringLiteral("entries of the file"),
                                     QStringLiteral("N"), QStringLiteral("1000000"));
    parser.addOptions({runsOption, cacheOption, entriesOption});
    parser.process(app);
    // Text that is no number parses as 0 and is raised to the minimum, here and for the entries.
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const qint64 entries = std::max<qint64>(AwardEntries, parser.value(entriesOption).toLongLong());

    const QString source = cachedFile(parser.value(cacheOption), entries);
    if (source.isEmpty()) {
        std::fprintf(stderr, "cannot build the prefilled file\n");
        return 1;
    }
    // Comes after cachedFile, which creates the cache folder this one lies in. The folder and the
    // copies are removed when main returns.
    QTemporaryDir work(parser.value(cacheOption) + QStringLiteral("/work-XXXXXX"));
    // Half of the entries lie before this day.
    const QDate half = Start.addSecs(60 * (entries / 2)).date().addDays(1);
    // For 1,000,000 entries the middle is 500,000 minutes on, 13 December 2024 at 05:20, so the
    // text is 14-Dec-2024; 501,120 entries lie before that midnight.
    const QString retention = half.toString(QStringLiteral("dd-MMM-yyyy"));
    std::printf("%lld entries, %d runs, prune before %s\n", entries, runs, qPrintable(retention));

    const auto repeat = [&](const char* name, bool withModel, const std::function<void(SpotStore&)>& prepare,
                            const std::function<MaintenanceResult(SpotMaintenance&)>& action) {
        std::vector<Outcome> outcomes;
        for (int i = 0; i < runs; ++i)
            outcomes.push_back(runOnCopy(source, work.path(), withModel, prepare, action));
        report(name, outcomes);
    };
    const auto prune = [&](SpotMaintenance& m) { return m.prune(retention); };
    const auto clear = [](SpotMaintenance& m) { return m.clearDatabase(); };
    // 20M worked, CW confirmed: every QA entry on a known band and mode changes.
    const QString list = QStringLiteral("||||W|||||||F|");
    const auto award = [&](SpotMaintenance& m) {
        return m.updateAwardProgress(QStringLiteral("QA1BC"), QStringLiteral("20M"), QStringLiteral("CW"),
                                     QStringLiteral("QA"), list);
    };
    // Makes the same update once, untimed, so that the timed call finds its values already in
    // place.
    const auto awardedBefore = [&](SpotStore& store) {
        ManualClock clock(Start);
        ErrorLog log(work.path() + QStringLiteral("/PrepareLog.txt"), clock);
        LocaleInfo locale(QLocale::c());
        QuietMessages messages;
        SpotMaintenance maintenance(store, locale, messages, log);
        award(maintenance);
    };
    // Drops the index in the run's copy only; the cached file keeps it for the other cases.
    const auto withoutPrefixIndex = [](SpotStore& store) {
        QSqlQuery(store.database()).exec(QStringLiteral("DROP INDEX DXCCPrefix"));
    };

    repeat("prune half (with the grid's model)", true, nullptr, prune);
    // Set against the case above, this shows the model's share of the time.
    repeat("prune half (store only)", false, nullptr, prune);
    repeat("clear (with the grid's model)", true, nullptr, clear);
    repeat("award update, 5,000 entries (with model)", true, nullptr, award);
    repeat("award update, 5,000 entries (store only)", false, nullptr, award);
    repeat("award update, nothing changes (with model)", true, awardedBefore, award);
    repeat("award update without the DXCCPrefix index", false, withoutPrefixIndex, award);
    return 0;
}
