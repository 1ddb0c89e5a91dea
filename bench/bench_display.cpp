// Display model figures over a large spot file: requery after a filter or sort change,
// incremental insert and move, and the model's memory.
//
//   bench_display [entries] [file]
//
// Without a file, one is built in a temporary folder (about ten seconds for a million
// entries). An existing file with a Spots table is used as it is.

#include "spots/SpotSchema.h"
#include "view/DisplayModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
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
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(double(step()) / 1e6);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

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
const SpotField areas[] = {SpotField::UN, SpotField::NAE, SpotField::NAM, SpotField::NAW, SpotField::SA,
                           SpotField::EU, SpotField::AF,  SpotField::AS,  SpotField::OC};

SpotRecord randomEntry(QRandomGenerator& random, const QDateTime& last)
{
    SpotRecord r;
    const QString call =
        QStringLiteral("Q%1%2").arg(QChar(u'A' + int(random.bounded(26)))).arg(random.bounded(50000));
    r.set(SpotField::Callsign, call);
    r.set(SpotField::DXCCPrefix, call.left(2));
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
    r.set(areas[area], QStringLiteral("Y"));
    for (SpotField f : {SpotField::BandWorked, SpotField::ModeWorked, SpotField::CountryWorked})
        r.set(f, QStringLiteral("N"));
    for (SpotField f : {SpotField::BandProgress, SpotField::ModeProgress, SpotField::CountryProgress})
        r.set(f, random.bounded(10) == 0 ? QStringLiteral("U") : QStringLiteral("F"));
    r.set(SpotField::BandSought, QStringLiteral("Y"));
    r.set(SpotField::ModeSought, QStringLiteral("Y"));
    return r;
}

QString insertSql()
{
    QStringList marks;
    for (int i = 0; i < SpotFieldCount; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO Spots (%1) VALUES (%2)")
        .arg(spotschema::columnList(), marks.join(u','));
}

bool insert(QSqlQuery& query, SpotRecord& r)
{
    for (int i = 0; i < SpotFieldCount; ++i)
        query.bindValue(i, spotschema::toStored(SpotField(i), r.values[size_t(i)]));
    if (!query.exec())
        return false;
    r.rowId = query.lastInsertId().toLongLong();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int entries = args.size() > 1 ? args.at(1).toInt() : 1000000;
    QTemporaryDir dir;
    const QString path = args.size() > 2 ? args.at(2) : dir.filePath(QStringLiteral("Spots.db"));
    const bool exists = QFile::exists(path);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(path);
    if (!db.open()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    QSqlQuery setup(db);
    setup.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    QRandomGenerator random(20040101);
    QDateTime last(QDate(2004, 1, 1), QTime(0, 0), QTimeZone::utc());
    if (!exists) {
        for (const QString& s : spotschema::createStatements())
            setup.exec(s);
        QElapsedTimer build;
        build.start();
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
    model.applyFilter(allBoxes);
    // The grid looks at a screenful near the end.
    for (int row = std::max(0, model.rowCount() - 60); row < model.rowCount(); ++row)
        model.data(model.index(row, 0));
    const long rssAfter = residentKiB();
    std::printf("model: %d rows, resident %ld KiB before, %ld KiB after (+%ld KiB)\n", model.rowCount(),
                rssBefore, rssAfter, rssAfter - rssBefore);

    const int runs = 7;
    struct Case {
        const char* name;
        QString filter;
    };
    const Case filters[] = {
        {"all boxes checked", allBoxes},
        {"bands 20m+15m", "((BAND = '20M') OR (BAND = '15M')) AND TRUE AND TRUE"},
        {"origin EU+NA-E", "TRUE AND TRUE AND ((EU = 'Y') OR (NAE = 'Y'))"},
        {"need",
         "(((BandSought = 'Y') and (BandProgress = 'U')) or ((ModeSought = 'Y') and (ModeProgress = 'U'))) "
         "AND TRUE AND TRUE AND TRUE"},
        {"callsign", "(Callsign = 'QA123') AND TRUE AND TRUE AND TRUE"},
        {"frequency", "((Frequency > 13965.3) AND (Frequency < 14085.3)) AND TRUE AND TRUE AND TRUE"},
    };
    std::printf("\nfilter change (requery, LastTime order), median of %d:\n", runs);
    for (const Case& c : filters) {
        const double ms = medianMs(runs, [&] { model.applyFilter(c.filter); });
        std::printf("  %-22s %8.1f ms  %8d rows\n", c.name, ms, model.rowCount());
    }
    model.applyFilter(allBoxes);
    std::printf("\nsort change (requery, all entries), median of %d:\n", runs);
    for (SpotField sort :
         {SpotField::LastTime, SpotField::FirstTime, SpotField::Callsign, SpotField::SpotTime}) {
        const double ms = medianMs(runs, [&] { model.setSortOrder(sort); });
        std::printf("  %-22s %8.1f ms\n", spotFieldInfo(sort).name, ms);
    }
    const long rssRequeries = residentKiB();

    // Incremental updates as the recorder makes them: a new entry at the end of the
    // LastTime order, and an existing entry seen again (its LastTime moves to the end).
    const int updates = 2001;
    QSqlQuery insertQuery(db);
    insertQuery.prepare(insertSql());
    for (SpotField sort : {SpotField::LastTime, SpotField::Callsign}) {
        model.setSortOrder(sort);
        db.transaction();
        QElapsedTimer timer;
        const double insertMs = medianOfMs(updates, [&] {
            last = last.addSecs(1);
            SpotRecord r = randomEntry(random, last);
            insert(insertQuery, r);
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
    return 0;
}
