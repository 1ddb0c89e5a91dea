// Spot page figures over a large grid: the time from a request for /spots (or /spots.json)
// to the response bytes, read from the display model as the server does, for the default
// 25 rows, 1,000 rows and every entry ("Spots per page" 0), and the response's size.
//
//   bench_webpage [entries] [runs]
//
// The grid is a fresh file in a temporary folder, LastTime order, no filter.

#include "cluster/parsing/Propagation.h"
#include "common/LocaleInfo.h"
#include "config/ParameterSet.h"
#include "config/SettingsStore.h"
#include "spots/SpotSchema.h"
#include "support/ManualClock.h"
#include "view/DisplayModel.h"
#include "web/SpotJson.h"
#include "web/SpotPage.h"
#include "web/WebSpotSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tallyburn;

namespace {

// Sorts the times and takes the middle one, the fourth of the default seven, so a slow first
// request does not move the figure. bytes keeps the size from the last run.
double medianMs(int runs, const std::function<qsizetype()>& step, qsizetype* bytes)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        *bytes = step();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Creates the tables and writes the entries; the first statement that fails ends it with false.
bool fill(QSqlDatabase& db, int entries)
{
    QSqlQuery query(db);
    query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    for (const QString& statement : spotschema::createStatements())
        if (!query.exec(statement))
            return false;
    QStringList marks;
    for (int i = 0; i < SpotFieldCount; ++i)
        marks << QStringLiteral("?");
    // One transaction holds all the inserts. Without it SQLite would commit every row by itself,
    // which takes far longer on a large grid.
    db.transaction();
    // Prepared once and run for each entry. Values are bound by field number below, so
    // columnList() has to name the columns in SpotField order.
    query.prepare(
        QStringLiteral("INSERT INTO Spots (%1) VALUES (%2)").arg(spotschema::columnList(), marks.join(u',')));
    const QDateTime start(QDate(2004, 3, 7), QTime(0, 0), QTimeZone::utc());
    const QStringList progress{"U", "W", "F"};
    for (int i = 0; i < entries; ++i) {
        SpotRecord r;
        r.set(SpotField::Callsign, QStringLiteral("Q%1").arg(i));
        r.set(SpotField::DXCCPrefix, QStringLiteral("Q"));
        // Half-kHz steps that start over after 50,000 entries: entry 49,999 is at 26799.5 and
        // entry 50,000 at 1800.0 again.
        r.set(SpotField::Frequency, 1800.0 + (i % 50000) / 2.0);
        // One second apart, so no two entries share a LastTime. The last of the default 100,000
        // falls on 8 March at 03:46:39, before the noon that main sets on its clock.
        r.set(SpotField::LastTime, start.addSecs(i));
        r.set(SpotField::Source, QStringLiteral("SP%1").arg(i % 2000));
        // The note ends in characters that HTML reserves, as real comments may.
        r.set(SpotField::Notes, QStringLiteral("CW 12 dB 25 WPM CQ <&>"));
        r.set(SpotField::Network, QStringLiteral("NODE"));
        r.set(SpotField::ModeProgress, progress.at(i % 3));
        // Moves on every third entry while the mode moves on each one, so nine entries go through
        // all nine pairs. Entry 5 gets F for mode and W for band.
        r.set(SpotField::BandProgress, progress.at((i / 3) % 3));
        r.set(SpotField::ModeSought, QStringLiteral("Y"));
        r.set(SpotField::BandSought, QStringLiteral("Y"));
        r.set(SpotField::ModeWorked, QStringLiteral("N"));
        r.set(SpotField::BandWorked, QStringLiteral("N"));
        // Binds the fields left unset as well, since a prepared query keeps its earlier values
        // until they are replaced.
        for (int f = 0; f < SpotFieldCount; ++f)
            query.bindValue(f, spotschema::toStored(SpotField(f), r.values[size_t(f)]));
        if (!query.exec()) {
            std::fprintf(stderr, "insert failed: %s\n", qPrintable(query.lastError().text()));
            return false;
        }
    }
    return db.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int entries = args.size() > 1 ? args.at(1).toInt() : 100000;
    const int runs = args.size() > 2 ? args.at(2).toInt() : 7;
    QTemporaryDir dir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(dir.filePath(QStringLiteral("Spots.db")));
    if (!db.open() || !fill(db, entries))
        return 1;

    ManualClock clock(QDateTime(QDate(2004, 3, 8), QTime(12, 0), QTimeZone::utc()));
    LocaleInfo locale(QLocale(QLocale::English, QLocale::UnitedStates));
    SettingsStore settings(dir.filePath(QStringLiteral("config")));
    Propagation propagation(settings, locale);
    propagation.updatePropagation(QStringLiteral("151"), QStringLiteral("5"), QStringLiteral("2"), QString());
    ParameterSet parameters;
    DisplayModel model(db);
    // Loads the rows into the model before any request is timed, so the figures leave out the
    // database query.
    if (!model.requery())
        return 1;
    // Built once, before the row count is set. The loop below relies on the source seeing each
    // change to parameters.
    const WebSpotSource source({model, propagation, parameters, clock, locale});
    // Prints the rows the model really holds, not the number asked for.
    std::printf("grid of %d entries, medians of %d requests\n", model.rowCount(), runs);

    for (const int count : {25, 1000, 0}) {
        parameters.webSpotCount = count;
        const QString rows = count == 0 ? QStringLiteral("all") : QString::number(count);
        qsizetype bytes = 0;
        // content() is called inside the timed step, so each request pays for reading the rows as
        // well as for building the page.
        const double page = medianMs(
            runs, [&] { return SpotPage::response(*source.content(), locale.locale()).size(); }, &bytes);
        std::printf("/spots       %6s rows: %9.2f ms  %10lld bytes\n", qPrintable(rows), page,
                    qlonglong(bytes));
        // Measured over the same row count as the page, so the two lines compare directly. bytes
        // is overwritten here, after the page's size was printed.
        const double json = medianMs(
            runs, [&] { return SpotJson::response(*source.content()).size(); }, &bytes);
        std::printf("/spots.json  %6s rows: %9.2f ms  %10lld bytes\n", qPrintable(rows), json,
                    qlonglong(bytes));
    }
    return 0;
}
