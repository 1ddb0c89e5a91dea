// Display model figures over a large spot file: a filter or sort change answered from the
// column set in memory next to the same view read through SQL, the column set's load,
// incremental insert and move, the model's memory, and the start-up of a whole run with its
// window over the file.
//
//   bench_display [entries] [file]
//   bench_display --startup file     (one start-up, as the main run starts it 7 times)
//
// Without a file, one is built in a temporary folder (about ten seconds for a million
// entries). An existing file with a Spots table is used as it is.

#include "spots/SpotSchema.h"
#include "view/DisplayModel.h"
#include "view/SpotColumns.h"
#include "view/ViewRows.h"

#ifdef TALLYBURN_BENCH_STARTUP
#include "app/Session.h"
#include "app/ui/SessionWindows.h"
#include "common/UserMessages.h"
#include "config/FirstRunPrompts.h"
#include "links/NoSiblingLinks.h"
#include "support/ManualClock.h"
#include "view/ui/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QTableView>
#endif

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace tallyburn;

namespace {

// Reads the resident set size from Linux's /proc: the line "VmRSS:   123456 kB" loses its
// six-character label, is trimmed and split at the blank, giving 123456. Where the file or the
// line does not exist the result is -1.
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// step() returns the nanoseconds of the part it measures.
double medianOfMs(int runs, const std::function<qint64()>& step)
{
    // runs must be at least 1, since an empty list has no middle. The counts used here are odd, so
    // 7 runs give index 3, the true middle.
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(double(step()) / 1e6);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Times the whole of step(), including the construction and destruction of its locals;
// medianOfMs() instead lets the step leave its preparation out.
double medianMs(int runs, const std::function<void()>& step)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

const QStringList bands{"160M", "80M", "40M", "30M", "20M", "17M", "15M", "12M", "10M", "6M", "2M", "?"};
const QStringList modes{"CW", "SSB", "RTTY", "PSK", "FM"};
// Nine area fields; randomEntry() picks one with the literal 9, so the two must change together.
const SpotField areas[] = {SpotField::UN, SpotField::NAE, SpotField::NAM, SpotField::NAW, SpotField::SA,
                           SpotField::EU, SpotField::AF,  SpotField::AS,  SpotField::OC};

// Makes one entry last heard at the given time: first heard up to 3599 s earlier, with a spot time
// 0 to 29 s later. All draws come from the caller's generator, so an added or reordered draw
// alters the later entries of a built file.
SpotRecord randomEntry(QRandomGenerator& random, const QDateTime& last)
{
    SpotRecord r;
    const QString call =
        QStringLiteral("Q%1%2").arg(QChar(u'A' + int(random.bounded(26)))).arg(random.bounded(50000));
    r.set(SpotField::Callsign, call);
    r.set(SpotField::DXCCPrefix, call.left(2));
    // Runs from 1800.0 to 26799.5 in steps of 0.5 and is drawn independently of the band, so the
    // two need not agree.
    r.set(SpotField::Frequency, 1800.0 + random.bounded(50000) / 2.0);
    r.set(SpotField::FirstTime, last.addSecs(-qint64(random.bounded(3600))));
    r.set(SpotField::LastTime, last);
    r.set(SpotField::SpotTime, last.addSecs(qint64(random.bounded(30))));
    r.set(SpotField::Source, QStringLiteral("SP%1").arg(random.bounded(2000)));
    r.set(SpotField::Notes, QStringLiteral("cq up 2"));
    r.set(SpotField::Network, QStringLiteral("cluster 1"));
    r.set(SpotField::Band, bands.at(int(random.bounded(bands.size()))));
    r.set(SpotField::Mode, modes.at(int(random.bounded(modes.size()))));
    const int area = int(random.bounded(9));
    r.set(SpotField::Origin, QStringLiteral("EU"));
    // Exactly one area is set to Y, so the filter on EU or NAE keeps about 2 entries in 9.
    r.set(areas[area], QStringLiteral("Y"));
    for (SpotField f : {SpotField::BandWorked, SpotField::ModeWorked, SpotField::CountryWorked})
        r.set(f, QStringLiteral("N"));
    // Each progress field is U one time in ten. With both sought fields at Y, the "need" filter
    // keeps entries whose band or mode is U: 1 - 0.9 x 0.9, about 19 %.
    for (SpotField f : {SpotField::BandProgress, SpotField::ModeProgress, SpotField::CountryProgress})
        r.set(f, random.bounded(10) == 0 ? QStringLiteral("U") : QStringLiteral("F"));
    r.set(SpotField::BandSought, QStringLiteral("Y"));
    r.set(SpotField::ModeSought, QStringLiteral("Y"));
    return r;
}

// One placeholder per field. insert() binds value i for field i, so this depends on columnList()
// naming the columns in SpotField order.
QString insertSql()
{
    QStringList marks;
    for (int i = 0; i < SpotFieldCount; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO Spots (%1) VALUES (%2)")
        .arg(spotschema::columnList(), marks.join(u','));
}

// Writes the record and stores the row id SQLite gave it back into r, so that the record can then
// be handed to the model. On failure r keeps its old id and the error stays in query for the
// caller.
bool insert(QSqlQuery& query, SpotRecord& r)
{
    for (int i = 0; i < SpotFieldCount; ++i)
        query.bindValue(i, spotschema::toStored(SpotField(i), r.values[size_t(i)]));
    if (!query.exec())
        return false;
    r.rowId = query.lastInsertId().toLongLong();
    return true;
}

#ifdef TALLYBURN_BENCH_STARTUP
class QuietMessages final : public UserMessages {
public:
    void showMessage(const QString&) override {}
};

// Counts the paints of the grid's viewport.
class PaintWatch : public QObject {
public:
    int paints = 0;
    // Counts and passes the event on: the base class returns false, so the viewport still paints
    // itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// One start-up of a run with its window over the file: from the construction of the session
// until the main window is shown with every entry in the grid, the current row on the last
// one and the grid painted. Prints "usable <ms> <rows> <current row> <resident KiB>".
int startupOnce(int argc, char** argv, const QString& path)
{
    // Qt reads the platform when QApplication is constructed, so the variable must be set before;
    // a value given from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/config/Corvalet"));
    QFile ini(dir.path() + QStringLiteral("/config/Corvalet/Tallyburn.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write(
        "[General]\nCallsign=W1XYZ\nOperatorLocation=1\nWebServerPort=0\n[Spot]\nSpotDatabasePathname=");
    ini.write(path.toUtf8());
    ini.write("\n");
    ini.close();

    // Starts after QApplication and the settings file, so these are not in the session's figures;
    // the parent's wall clock covers them.
    QElapsedTimer timer;
    timer.start();
    ManualClock clock(QDateTime(QDate(2004, 1, 20), QTime(12, 0), QTimeZone::utc()));
    QuietMessages messages;
    UnattendedPrompts prompts;
    NoSiblingLinks siblings;
    Session session({dir.path() + QStringLiteral("/home"), dir.path() + QStringLiteral("/config")}, clock,
                    messages, prompts);
    // A day between clock ticks keeps them out of the measured stretch.
    session.setClockInterval(24 * 3600 * 1000);
    if (!session.start())
        return 1;
    const double started = double(timer.nsecsElapsed()) / 1e6;
    MainWindow window(sessionwindows::mainWindowServices(session), siblings);
    sessionwindows::connectMainWindow(session, window);
    auto* grid = window.findChild<QTableView*>(QStringLiteral("spotGrid"));
    // Found by its object name: a grid renamed in the window would end the start-up here without
    // any figures.
    if (!grid)
        return 1;
    PaintWatch paints;
    grid->viewport()->installEventFilter(&paints);
    window.resize(1200, 700);
    window.show();
    // The filter counts a paint before it happens, but the loop tests the count after
    // processEvents() has returned, when the grid is painted. It gives up after 60 s.
    while (paints.paints == 0 && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double usable = double(timer.nsecsElapsed()) / 1e6;
    // Taken here, before more events run, so that row and memory describe the moment the grid
    // became usable.
    const int current = grid->currentIndex().row();
    const long usableKiB = residentKiB();
    std::printf("usable %.1f\n", usable);
    // Sent at once, as the parent notes the time at which this line arrives.
    std::fflush(stdout);
    // Then the column set behind the usable window: how long, and the longest turn it took
    // from the event loop.
    double longestTurn = 0;
    // The column set loads in slices from the event loop, so it needs these turns to progress. The
    // 120 s limit counts from the construction of the session, not from here.
    while (!session.displayModel().columns().isLoaded() && timer.elapsed() < 120000) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longestTurn = std::max(longestTurn, double(turn.nsecsElapsed()) / 1e6);
    }
    const double loaded = double(timer.nsecsElapsed()) / 1e6;
    // main() reads these by position: 1 usable, 2 rows, 3 current row, 4 resident KiB when usable,
    // 5 session start, 6 columns loaded, 7 longest turn, 8 resident KiB at the end. A new figure
    // belongs after the last one.
    std::printf("figures %.1f %d %d %ld %.1f %.1f %.1f %ld\n", usable, grid->model()->rowCount(), current,
                usableKiB, started, loaded, longestTurn, residentKiB());
    std::fflush(stdout);
    window.close();
    session.shutdown();
    return 0;
}
#endif

// One view read through SQL, as every filter and sort change read it before the columns.
qint64 sqlViewNs(const QSqlDatabase& db, const QString& filter, SpotField sort)
{
    // Covers parsing the filter, running the query and filling the rows. A failed read is reported
    // and its time is still returned.
    QElapsedTimer timer;
    timer.start();
    ViewRows rows;
    QString error;
    if (!selectViewRows(db, FilterExpression::parse(filter), sort, rows, &error))
        std::fprintf(stderr, "sql view failed: %s\n", qPrintable(error));
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char** argv)
{
    // Decided before QCoreApplication exists, since a process may hold one application object and
    // startupOnce() makes its own.
    if (argc == 3 && qstrcmp(argv[1], "--startup") == 0) {
#ifdef TALLYBURN_BENCH_STARTUP
        return startupOnce(argc, argv, QString::fromLocal8Bit(argv[2]));
#else
        std::fprintf(stderr, "built without the windows: no start-up figures\n");
        return 1;
#endif
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int entries = args.size() > 1 ? args.at(1).toInt() : 1000000;
    QTemporaryDir dir;
    const QString path = args.size() > 2 ? args.at(2) : dir.filePath(QStringLiteral("Spots.db"));
    // Asked before opening, because SQLite creates a missing file and the answer would then always
    // be yes.
    const bool exists = QFile::exists(path);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(path);
    if (!db.open()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    QSqlQuery setup(db);
    setup.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // A fixed seed makes the built file and the later random picks repeat from run to run.
    QRandomGenerator random(20040101);
    QDateTime last(QDate(2004, 1, 1), QTime(0, 0), QTimeZone::utc());
    if (!exists) {
        for (const QString& s : spotschema::createStatements())
            setup.exec(s);
        QElapsedTimer build;
        build.start();
        // One transaction for all inserts; otherwise SQLite would commit each one on its own,
        // which takes many times longer.
        db.transaction();
        QSqlQuery query(db);
        query.prepare(insertSql());
        for (int i = 0; i < entries; ++i) {
            last = last.addSecs(qint64(random.bounded(6))); // about 1.5 million seconds for a million
            SpotRecord r = randomEntry(random, last);
            if (!insert(query, r)) {
                std::fprintf(stderr, "insert failed: %s\n", qPrintable(query.lastError().text()));
                return 1;
            }
        }
        db.commit();
        std::printf("built %d entries in %.1f s\n", entries, double(build.elapsed()) / 1000.0);
    } else {
        // Continues from the newest time in the file, so that the entries added further down fall
        // at the end of the LastTime order.
        setup.exec(QStringLiteral("SELECT max(LastTime) FROM Spots"));
        if (setup.next())
            last = spotschema::timeFromStored(setup.value(0));
    }
    setup.exec(QStringLiteral("SELECT count(*) FROM Spots"));
    setup.next();
    std::printf("file: %s, %lld entries\n", qPrintable(path), setup.value(0).toLongLong());

    const long rssBefore = residentKiB();
    DisplayModel model(db);
    const QString allBoxes = QStringLiteral("TRUE AND TRUE AND TRUE");
    model.setFilterExpression(allBoxes);
    QElapsedTimer firstLoad;
    firstLoad.start();
    // requery() returns with the view read through SQL; the column set follows in slices as the
    // loop below turns the event loop. firstViewMs therefore holds the first part and firstLoadMs
    // both.
    model.requery();
    const double firstViewMs = double(firstLoad.nsecsElapsed()) / 1e6;
    double longestTurn = 0;
    while (!model.columns().isLoaded()) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents();
        longestTurn = std::max(longestTurn, double(turn.nsecsElapsed()) / 1e6);
    }
    const double firstLoadMs = double(firstLoad.nsecsElapsed()) / 1e6;
    // The grid looks at a screenful near the end.
    for (int row = std::max(0, model.rowCount() - 60); row < model.rowCount(); ++row)
        model.data(model.index(row, 0));
    const long rssAfter = residentKiB();
    std::printf("model: %d rows, resident %ld KiB before, %ld KiB after the first requery (+%ld KiB); "
                "column set %.1f MiB (%.1f bytes an entry)\n",
                model.rowCount(), rssBefore, rssAfter, rssAfter - rssBefore,
                double(model.columns().memoryBytes()) / 1048576.0,
                double(model.columns().memoryBytes()) / std::max<double>(1, double(model.columns().size())));

    const int runs = 7;
    std::printf("\nfirst requery: view through SQL %.1f ms; column set read behind it in slices, done after "
                "%.1f ms, longest event-loop turn %.1f ms\n",
                firstViewMs, firstLoadMs, longestTurn);
    const double loadMs = medianMs(3, [&] {
        SpotColumns columns;
        QString error;
        if (!columns.load(db, &error))
            std::fprintf(stderr, "column load failed: %s\n", qPrintable(error));
    });
    std::printf("column set read in one go, median of 3: %.1f ms\n", loadMs);
    {
        // The first sort in each order sorts every entry; later ones repair the kept order.
        SpotColumns columns;
        QString error;
        columns.load(db, &error);
        const FilterExpression all = FilterExpression::parse(QStringLiteral("TRUE AND TRUE AND TRUE"));
        std::printf("first sort of all entries in each order (column set alone, then again):\n");
        for (SpotField sort :
             {SpotField::LastTime, SpotField::FirstTime, SpotField::Callsign, SpotField::SpotTime}) {
            QElapsedTimer timer;
            timer.start();
            columns.select(all, sort);
            const double first = double(timer.nsecsElapsed()) / 1e6;
            timer.start();
            columns.select(all, sort);
            std::printf("  %-22s %8.1f ms, then %6.1f ms\n", spotFieldInfo(sort).name, first,
                        double(timer.nsecsElapsed()) / 1e6);
        }
        // The column set's own share of an incremental update (the model's comes on top).
        qint64 rowId = model.rowIdAt(model.rowCount() - 1) + 1000000;
        // A copy, so that last is still the newest time in the file when the model's updates
        // begin.
        QDateTime when = last;
        QElapsedTimer timer;
        SpotRecord latest;
        const double addMs = medianOfMs(2001, [&] {
            // The record is made outside the timed part; latest keeps it, so the changes timed
            // next begin from an entry the set holds.
            latest = randomEntry(random, when);
            latest.rowId = ++rowId;
            timer.start();
            columns.addEntry(latest);
            return timer.nsecsElapsed();
        });
        const double changeMs = medianOfMs(2001, [&] {
            SpotRecord after = latest;
            when = when.addSecs(1);
            after.set(SpotField::LastTime, when);
            after.set(SpotField::SpotTime, when);
            timer.start();
            // Moves the same entry 1 s later each time. latest must follow each change, because
            // the next call passes it as the state held so far.
            columns.changeEntry(latest, after);
            const qint64 ns = timer.nsecsElapsed();
            latest = after;
            return ns;
        });
        std::printf("column set alone, median of 2001: new entry %.4f ms, entry seen again %.4f ms\n", addMs,
                    changeMs);
    }
    // A filter change to the same view is not read again: each timed change comes after
    // another filter.
    const QString none = QStringLiteral("FALSE AND TRUE AND TRUE");
    // Goes through the empty view of none first, untimed, so that the timed call has a different
    // view to build.
    const auto changeTo = [&](const QString& filter) {
        model.applyFilter(none);
        QElapsedTimer timer;
        timer.start();
        model.applyFilter(filter);
        return timer.nsecsElapsed();
    };
    struct Case {
        const char* name;
        QString filter;
    };
    // On a built file the share kept varies widely: two bands of twelve keep a sixth, 13965.3 to
    // 14085.3 kHz holds 240 of the 50,000 possible steps, about 0.5 %, and the 17 bands include
    // all twelve that randomEntry() uses, so that filter keeps every entry.
    const Case filters[] = {
        {"all boxes checked", allBoxes},
        {"bands 20m+15m", "((BAND = '20M') OR (BAND = '15M')) AND TRUE AND TRUE"},
        {"origin EU+NA-E", "TRUE AND TRUE AND ((EU = 'Y') OR (NAE = 'Y'))"},
        {"need",
         "(((BandSought = 'Y') and (BandProgress = 'U')) or ((ModeSought = 'Y') and (ModeProgress = 'U'))) "
         "AND TRUE AND TRUE AND TRUE"},
        {"callsign", "(Callsign = 'QA123') AND TRUE AND TRUE AND TRUE"},
        {"frequency", "((Frequency > 13965.3) AND (Frequency < 14085.3)) AND TRUE AND TRUE AND TRUE"},
        {"17 bands of 18",
         "((BAND = '160M') OR (BAND = '80M') OR (BAND = '60M') OR (BAND = '40M') OR (BAND = '30M') OR "
         "(BAND = '20M') OR (BAND = '17M') OR (BAND = '15M') OR (BAND = '12M') OR (BAND = '10M') OR "
         "(BAND = '6M') OR (BAND = '4M') OR (BAND = '2M') OR (BAND = '70CM') OR (BAND = '23CM') OR "
         "(BAND = 'VLF') OR (BAND = '?')) AND TRUE AND TRUE"},
        {"Notes (SQL, not held)", "(Notes = 'cq up 2') AND TRUE AND TRUE AND TRUE"},
    };
    const SpotField sorts[] = {SpotField::LastTime, SpotField::FirstTime, SpotField::Callsign,
                               SpotField::SpotTime};
    std::printf("\nfilter change, LastTime order, median of %d (SQL read alone, model from the columns):\n",
                runs);
    for (const Case& c : filters) {
        // The SQL figure is the bare read into rows; the other one includes the model's work of
        // switching its view.
        const double sqlMs = medianOfMs(runs, [&] { return sqlViewNs(db, c.filter, SpotField::LastTime); });
        const double ms = medianOfMs(runs, [&] { return changeTo(c.filter); });
        std::printf("  %-22s SQL %8.1f ms  columns %8.1f ms  (x%.1f)  %8d rows\n", c.name, sqlMs, ms,
                    sqlMs / ms, model.rowCount());
    }
    model.applyFilter(allBoxes);
    std::printf("\nsort change, all entries, median of %d:\n", runs);
    for (SpotField sort : sorts) {
        const double sqlMs = medianOfMs(runs, [&] { return sqlViewNs(db, allBoxes, sort); });
        const double ms = medianOfMs(runs, [&] {
            // Leaves the order to be measured first, untimed, so that the timed call is a real
            // change: LastTime is reached from SpotTime, the others from LastTime.
            model.setSortOrder(sort == SpotField::LastTime ? SpotField::SpotTime : SpotField::LastTime);
            QElapsedTimer timer;
            timer.start();
            model.setSortOrder(sort);
            return timer.nsecsElapsed();
        });
        std::printf("  %-22s SQL %8.1f ms  columns %8.1f ms  (x%.1f)\n", spotFieldInfo(sort).name, sqlMs, ms,
                    sqlMs / ms);
    }
    std::printf("\nevery filter in every order from the columns, median of %d:\n", runs);
    double worst = 0;
    for (const Case& c : filters) {
        std::printf("  %-22s", c.name);
        for (SpotField sort : sorts) {
            // Set outside the timed part, so the figures are filter changes within this order.
            // worst ends up as the largest of 8 x 4 = 32 medians, not as the slowest single run.
            model.setSortField(sort);
            const double ms = medianOfMs(runs, [&] { return changeTo(c.filter); });
            worst = std::max(worst, ms);
            std::printf(" %s %6.1f ms", spotFieldInfo(sort).name, ms);
        }
        std::printf("\n");
    }
    std::printf("  slowest %.1f ms\n", worst);
    model.setSortField(SpotField::LastTime);
    model.applyFilter(allBoxes);
    // Sampled before the updates below, so the resident figure printed after them leaves out what
    // they add.
    const long rssRequeries = residentKiB();

    // Incremental updates as the recorder makes them: a new entry at the end of the
    // LastTime order, and an existing entry seen again (its LastTime moves to the end).
    const int updates = 2001;
    QSqlQuery insertQuery(db);
    insertQuery.prepare(insertSql());
    for (SpotField sort : {SpotField::LastTime, SpotField::Callsign}) {
        model.setSortOrder(sort);
        // Each order commits 2001 new entries and 2001 changes, so a full run leaves 4002 more
        // entries in the file, also in one named on the command line.
        db.transaction();
        QElapsedTimer timer;
        const double insertMs = medianOfMs(updates, [&] {
            last = last.addSecs(1);
            SpotRecord r = randomEntry(random, last);
            insert(insertQuery, r);
            // The file is written before the clock starts: the figure is the model's part alone,
            // and insert() has filled in the row id that the model gets.
            timer.start();
            model.onEntryAdded(r);
            return timer.nsecsElapsed();
        });
        QSqlQuery update(db);
        update.prepare(QStringLiteral("UPDATE Spots SET LastTime = ?, SpotTime = ? WHERE rowid = ?"));
        const double moveMs = medianOfMs(updates, [&] {
            // Any entry may be seen again; as the recorder does, read it, write it, signal.
            const int row = int(random.bounded(model.rowCount()));
            QSqlQuery read(db);
            // rowid stands first, followed by the fields; recordFromQuery() is handed the row in
            // this layout.
            read.prepare(
                QStringLiteral("SELECT rowid, %1 FROM Spots WHERE rowid = ?").arg(spotschema::columnList()));
            read.addBindValue(model.rowIdAt(row));
            read.exec();
            read.next();
            const SpotRecord before = spotschema::recordFromQuery(read);
            SpotRecord after = before;
            last = last.addSecs(1);
            after.set(SpotField::LastTime, last);
            after.set(SpotField::SpotTime, last);
            update.bindValue(0, spotschema::timeToStored(last));
            update.bindValue(1, spotschema::timeToStored(last));
            update.bindValue(2, after.rowId);
            update.exec();
            timer.start();
            model.onEntryChanged(before, after);
            return timer.nsecsElapsed();
        });
        db.commit();
        std::printf("\nincremental, %s order, median of %d (model only):\n", spotFieldInfo(sort).name,
                    updates);
        std::printf("  insert new entry       %8.3f ms\n", insertMs);
        std::printf("  entry seen again       %8.3f ms\n", moveMs);
    }
    std::printf("\nresident after all runs: %ld KiB (model rows %d)\n", rssRequeries, model.rowCount());

    // Start-up of a whole run over the file, each in a process of its own (the file is in the
    // page cache by now: a warm start).
    db.close();
    std::vector<double> fromProcess, fromSession, sessionStart, columnsLoaded, longestTurns;
    QString lastLine;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        QElapsedTimer wall;
        wall.start();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--startup"), path});
        QString line;
        double usableAt = -1;
        // canReadLine() keeps the loop going for lines still buffered after the child has exited.
        // A figures line, 60 s without output or the end of the output stops it.
        while (child.state() != QProcess::NotRunning || child.canReadLine()) {
            if (child.canReadLine() || child.waitForReadyRead(60000)) {
                line = QString::fromUtf8(child.readLine()).trimmed();
                // Takes the arrival of the first such line, so the figure includes process launch
                // and Qt's own start.
                if (line.startsWith(QLatin1String("usable")) && usableAt < 0)
                    usableAt = double(wall.nsecsElapsed()) / 1e6;
                if (line.startsWith(QLatin1String("figures")))
                    break;
            } else {
                break;
            }
        }
        const double total = double(wall.nsecsElapsed()) / 1e6;
        child.waitForFinished(60000);
        const QStringList parts = line.split(u' ');
        // The figures line has nine parts, and at(5) below needs six. A child built without the
        // windows prints to standard error only, so line stays empty and the benchmark ends here
        // with its other results already shown.
        if (parts.size() < 6) {
            std::printf("\nstart-up: no figures (%s)\n",
                        qPrintable(QString::fromUtf8(child.readAllStandardError())));
            return 0;
        }
        fromProcess.push_back(usableAt >= 0 ? usableAt : total);
        fromSession.push_back(parts.at(1).toDouble());
        sessionStart.push_back(parts.at(5).toDouble());
        columnsLoaded.push_back(parts.value(6).toDouble());
        longestTurns.push_back(parts.value(7).toDouble());
        lastLine = line;
    }
    // Never gets an empty list: a start-up without figures has returned above.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    // Rows, current row and memory come from the last start-up; just the times are medians.
    const QStringList parts = lastLine.split(u' ');
    std::printf("\nstart-up with the window to a usable grid, median of %d: %.1f ms from process start, "
                "%.1f ms from Session construction (Session::start %.1f ms); %s rows, current row %s, "
                "resident %s KiB\n",
                runs, median(fromProcess), median(fromSession), median(sessionStart), qPrintable(parts.at(2)),
                qPrintable(parts.at(3)), qPrintable(parts.at(4)));
    std::printf(
        "column set read behind the window: done %.1f ms from Session construction, longest event-loop "
        "turn meanwhile %.1f ms (medians); resident then %s KiB\n",
        median(columnsLoaded), median(longestTurns), qPrintable(parts.value(8)));
    return 0;
}
