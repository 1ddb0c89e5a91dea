// What the main window costs per recorded spot: main-thread CPU per spot and the longest
// event-loop stall, with the window shown (under the offscreen platform unless another is
// chosen) and, in the same run, headless, for bursts of spots as a busy node delivers them
// and for a steady rate. The spots go straight into the queue, so the figures are those of
// recording and showing, not of reading sockets. Prints medians; it never fails on time.
//
//   bench_window [--burst N] [--rate SPOTS_PER_S] [--seconds N] [--runs N]
//
// The CPU per spot counts all the main thread did while the spots came, the 1 ms stall
// probe and the idle event loop included; "window adds" is the window's own share. The
// window's runs also time whole repaints of the grid, what each display tick costs while
// the grid follows new entries.

#include "StallProbe.h"

#include "app/Session.h"
#include "app/ui/SessionWindows.h"
#include "common/UserMessages.h"
#include "config/FirstRunPrompts.h"
#include "links/NoSiblingLinks.h"
#include "spots/SpotQueue.h"
#include "spots/SpotStore.h"
#include "support/ManualClock.h"
#include "view/DisplayModel.h"
#include "view/ui/MainWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace tallyburn;

namespace {

const QDateTime Now(QDate(2026, 12, 21), QTime(14, 35, 0), Qt::UTC);

class QuietMessages final : public UserMessages {
public:
    void showMessage(const QString&) override {}
};

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

struct RunResult {
    double cpuMsPerSpot = 0;
    double longestStallMs = 0;
    qint64 recorded = 0;
    double repaintMs = 0; // one whole repaint of the grid once the spots are in
};

// One run: `total` spots, offered `perTick` at a time every `tickMs` (as room allows), with
// or without the window. The CPU is counted from the first spot until the last is recorded
// and the display has settled (a quiet 200 ms, so held repaints are paid for).
RunResult runOnce(bool withWindow, int total, int perTick, int tickMs)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/config/Corvalet"));
    QFile file(dir.path() + QStringLiteral("/config/Corvalet/Tallyburn.ini"));
    file.open(QIODevice::WriteOnly);
    file.write("[General]\nCallsign=W1XYZ\nOperatorLocation=1\nWebServerPort=0\n");
    file.close();

    ManualClock clock(Now);
    QuietMessages messages;
    UnattendedPrompts prompts;
    NoSiblingLinks siblings;
    Session session({dir.path() + QStringLiteral("/home"), dir.path() + QStringLiteral("/config")}, clock,
                    messages, prompts);
    session.setClockInterval(24 * 3600 * 1000);
    RunResult result;
    if (!session.start())
        return result;
    std::unique_ptr<MainWindow> window;
    if (withWindow) {
        window = std::make_unique<MainWindow>(sessionwindows::mainWindowServices(session), siblings);
        sessionwindows::connectMainWindow(session, *window);
        window->resize(1200, 700);
        window->show();
        // Let it be laid out and painted once before the count starts.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QObject::connect(&session.spotStore(), &SpotStore::entryAdded, &session.spotStore(),
                     [&result] { ++result.recorded; });

    StallProbe stalls;

    SpotQueue& queue = session.spotQueue();
    const QString date = Now.date().toString(session.spotDatePattern());
    int offered = 0;
    const auto offer = [&](int count) {
        for (int i = 0; i < count && offered < total && queue.hasRoom(); ++i, ++offered) {
            const QString call = QStringLiteral("Q%1%2B").arg(QChar(u'A' + offered % 26)).arg(offered / 26);
            queue.enqueueSpot(call, QString::number(14000.0 + (offered % 300) * 0.5, 'f', 1),
                              QStringLiteral("1434Z"), date, QStringLiteral("K1ABC"), QStringLiteral("NODE"),
                              QStringLiteral("20M"), QStringLiteral("CW"), QStringLiteral("NA-E"),
                              QStringLiteral("CQ %1").arg(offered));
        }
    };
    QTimer feeder;
    feeder.setInterval(tickMs);
    QObject::connect(&feeder, &QTimer::timeout, &feeder, [&] { offer(perTick); });
    // Whatever the ring refused waits for room, as a node's stream does.
    QObject::connect(&queue, &SpotQueue::roomAvailable, &feeder, [&] {
        if (perTick >= total)
            offer(total);
    });

    const qint64 cpuStart = threadCpuNs();
    qint64 doneAt = -1;
    QElapsedTimer wall;
    wall.start();
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        if (result.recorded >= total && doneAt < 0)
            doneAt = wall.elapsed();
        if (doneAt >= 0 && wall.elapsed() - doneAt >= 200)
            QCoreApplication::exit(0);
        if (wall.elapsed() > 120000)
            QCoreApplication::exit(1);
    });
    stalls.start();
    watch.start();
    offer(perTick);
    if (perTick < total)
        feeder.start();
    QCoreApplication::exec();
    const qint64 cpu = threadCpuNs() - cpuStart;
    result.cpuMsPerSpot = result.recorded > 0 ? double(cpu) / 1e6 / double(result.recorded) : 0;
    result.longestStallMs = stalls.longestMs();
    if (window) {
        // What each display tick pays when the grid follows the newest rows: all of it drawn.
        std::vector<double> repaints;
        for (int i = 0; i < 15; ++i) {
            const qint64 start = threadCpuNs();
            window->grid()->repaint();
            repaints.push_back(double(threadCpuNs() - start) / 1e6);
        }
        std::sort(repaints.begin(), repaints.end());
        result.repaintMs = repaints[repaints.size() / 2];
    }
    window.reset();
    session.shutdown();
    return result;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void report(const char* what, int runs, int total, int perTick, int tickMs)
{
    double cpu[2] = {0, 0};
    for (const bool withWindow : {false, true}) {
        std::vector<double> cpus, stalls, repaints;
        qint64 recorded = 0;
        for (int i = 0; i < runs; ++i) {
            const RunResult r = runOnce(withWindow, total, perTick, tickMs);
            cpus.push_back(r.cpuMsPerSpot);
            stalls.push_back(r.longestStallMs);
            repaints.push_back(r.repaintMs);
            recorded = r.recorded;
        }
        cpu[withWindow] = median(cpus);
        std::printf("  %-28s %-9s CPU/spot median %7.3f ms, longest stall median %6.1f ms (%lld of %d)\n",
                    what, withWindow ? "window" : "headless", median(cpus), median(stalls), recorded, total);
        if (withWindow)
            std::printf("  %-28s one whole repaint of the grid: median %6.2f ms\n", what, median(repaints));
    }
    std::printf("  %-28s window adds %7.3f ms per spot (window/headless %.2f)\n", what, cpu[1] - cpu[0],
                cpu[0] > 0 ? cpu[1] / cpu[0] : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption burstOption(QStringLiteral("burst"), QStringLiteral("spots in the burst"),
                                   QStringLiteral("n"), QStringLiteral("2000"));
    QCommandLineOption rateOption(QStringLiteral("rate"), QStringLiteral("steady spots per second"),
                                  QStringLiteral("n"), QStringLiteral("50"));
    QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("seconds at the steady rate"),
                                     QStringLiteral("n"), QStringLiteral("5"));
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs (median)"),
                                  QStringLiteral("n"), QStringLiteral("3"));
    parser.addOptions({burstOption, rateOption, secondsOption, runsOption});
    parser.process(app);
    const int burst = std::max(1, parser.value(burstOption).toInt());
    const int rate = std::max(1, parser.value(rateOption).toInt());
    const int seconds = std::max(1, parser.value(secondsOption).toInt());
    const int runs = std::max(1, parser.value(runsOption).toInt());
    std::printf("main window cost per spot, %d runs, platform %s\n", runs, qPrintable(app.platformName()));
    const QByteArray burstName = QByteArray::number(burst) + " spots at once";
    report(burstName.constData(), runs, burst, burst, 1);
    // Spots offered every 10 ms (every 1 ms above 1,000/s, one at a time below 100/s): a
    // node's lines come in chunks.
    const int tickMs = rate > 1000 ? 1 : (rate >= 100 ? 10 : 1000 / rate);
    const int perTick = std::max(1, rate * tickMs / 1000);
    const QByteArray steadyName =
        QByteArray::number(rate) + " spots/s for " + QByteArray::number(seconds) + " s";
    report(steadyName.constData(), runs, rate * seconds, perTick, tickMs);
    return 0;
}
