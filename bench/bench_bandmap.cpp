// What one repaint of the band map costs with 2,000 entries in its columns: the map drawn into
// an image (offscreen unless another platform is chosen), over a display model of a real spot
// file. "paint" is a repaint with the layout kept (the clock's tick that fades the calls);
// "layout + paint" lays every call out again first, as after a change of the rows. Prints
// medians of wall time and of the main thread's CPU time; it never fails on time.
//
//   bench_bandmap [entries] [runs]

#include "cluster/parsing/BandModeTable.h"
#include "common/LocaleInfo.h"
#include "config/SettingsStore.h"
#include "links/NoSiblingLinks.h"
#include "spots/SpotSchema.h"
#include "support/ManualClock.h"
#include "view/DisplayModel.h"
#include "view/SpotColors.h"
#include "view/ui/BandMapView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace tallyburn;

namespace {

const QDateTime Now(QDate(2026, 12, 21), QTime(14, 35, 0), Qt::UTC);

// The busy bands of a contest weekend and their CW and phone stretches.
struct BandStretch {
    const char* band;
    double lowKHz;
    double highKHz;
};
const BandStretch Stretches[] = {
    {"160M", 1800, 1900},  {"80M", 3500, 3800},   {"40M", 7000, 7200},   {"30M", 10100, 10150},
    {"20M", 14000, 14350}, {"17M", 18068, 18168}, {"15M", 21000, 21450}, {"10M", 28000, 28800},
};

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

struct Medians {
    double wallMs;
    double cpuMs; // the main thread's; the raster engine may fill large areas on others
};

Medians medians(int runs, const std::function<void()>& step)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuStart = threadCpuNs();
        step();
        cpu.push_back(double(threadCpuNs() - cpuStart) / 1e6);
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

bool buildSpotFile(QSqlDatabase& db, int entries)
{
    QSqlQuery setup(db);
    for (const QString& statement : spotschema::createStatements())
        if (!setup.exec(statement))
            return false;
    QStringList marks;
    for (int i = 0; i < SpotFieldCount; ++i)
        marks << QStringLiteral("?");
    QSqlQuery insert(db);
    insert.prepare(
        QStringLiteral("INSERT INTO Spots (%1) VALUES (%2)").arg(spotschema::columnList(), marks.join(u',')));
    QRandomGenerator random(18);
    db.transaction();
    for (int i = 0; i < entries; ++i) {
        const BandStretch& stretch = Stretches[i % std::size(Stretches)];
        SpotRecord r;
        r.set(SpotField::Callsign,
              QStringLiteral("Q%1%2").arg(QChar(u'A' + int(random.bounded(26)))).arg(random.bounded(9999)));
        r.set(SpotField::Frequency,
              stretch.lowKHz + double(random.bounded(int((stretch.highKHz - stretch.lowKHz) * 10))) / 10.0);
        const QDateTime last = Now.addSecs(-qint64(random.bounded(3600)));
        r.set(SpotField::FirstTime, last);
        r.set(SpotField::LastTime, last);
        r.set(SpotField::SpotTime, last);
        r.set(SpotField::Band, QString::fromLatin1(stretch.band));
        r.set(SpotField::Mode, QStringLiteral("CW"));
        r.set(SpotField::BandSought, QStringLiteral("N"));
        r.set(SpotField::ModeSought, QStringLiteral("N"));
        r.set(SpotField::CountryProgress,
              random.bounded(10) == 0 ? QStringLiteral("U") : QStringLiteral("W"));
        r.set(SpotField::CountryWorked, random.bounded(2) == 0 ? QStringLiteral("Y") : QStringLiteral("N"));
        r.set(SpotField::Index, qint32(i + 1));
        for (int f = 0; f < SpotFieldCount; ++f)
            insert.bindValue(f, spotschema::toStored(SpotField(f), r.values[size_t(f)]));
        if (!insert.exec()) {
            std::fprintf(stderr, "insert failed: %s\n", qPrintable(insert.lastError().text()));
            return false;
        }
    }
    return db.commit();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int entries = args.size() > 1 ? args.at(1).toInt() : 2000;
    const int runs = args.size() > 2 ? args.at(2).toInt() : 31;

    QTemporaryDir dir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(dir.filePath(QStringLiteral("Spots.db")));
    if (!db.open() || !buildSpotFile(db, entries)) {
        std::fprintf(stderr, "cannot build the spot file\n");
        return 1;
    }
    DisplayModel model(db);
    model.applyFilter(QStringLiteral("TRUE AND TRUE AND TRUE"));

    QFile planFile(QStringLiteral(TALLYBURN_SOURCE_DATA_DIR "/BandModes.txt"));
    if (!planFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the band plan\n");
        return 1;
    }
    BandModeTable plan;
    plan.loadFromContent(planFile.readAll(), nullptr);
    SettingsStore settings(dir.filePath(QStringLiteral("config")));
    SpotColors colors(settings);
    ManualClock clock(Now);
    const LocaleInfo locale;
    const NoSiblingLinks siblings;

    BandMapView view({model, plan, colors, clock, locale, siblings});
    view.setBands({"160m", "80m", "40m", "30m", "20m", "17m", "15m", "10m"});
    std::printf("%d entries in %d rows, %d runs each\n", entries, model.rowCount(), runs);

    struct Case {
        const char* name;
        int height;
    };
    // A screen-high window, where the calls of a crowded band run off the bottom, and one tall
    // enough for every label to be drawn.
    const Case cases[] = {{"window 1000 px high", 1000}, {"every label drawn", 4300}};
    for (const Case& c : cases) {
        const int width = view.minimumWidth();
        view.resize(width, c.height);
        view.show();
        QImage image(width + 1, c.height, QImage::Format_ARGB32_Premultiplied);
        const auto render = [&] {
            QPainter painter(&image);
            view.render(&painter);
        };
        render(); // reads the rows
        size_t drawn = 0;
        for (const BandMapView::Call& call : view.calls())
            if (call.label.bottom() <= c.height)
                ++drawn;
        const Medians paint = medians(runs, render);
        int flip = 0;
        const Medians layout = medians(runs, [&] {
            view.resize(width + (++flip % 2), c.height); // the next paint lays out anew
            render();
        });
        std::printf("%-20s %4d x %-4d %4zu labels drawn: paint %6.2f ms (CPU %6.2f), layout + paint %6.2f ms "
                    "(CPU %6.2f)\n",
                    c.name, width, c.height, drawn, paint.wallMs, paint.cpuMs, layout.wallMs, layout.cpuMs);
    }
    return 0;
}
