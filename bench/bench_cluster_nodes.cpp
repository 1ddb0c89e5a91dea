// Four cluster nodes streaming into one run at once, over real sockets on 127.0.0.1: how
// many spots per second the whole pipeline takes (bytes in, parsed, queued, recorded,
// committed, placed in the grid's model), and the longest the event loop stood still while
// it did so — also while one node floods megabytes without a line end. The nodes are child
// processes, so their writing does not share the measured event loop. Prints medians; it
// never fails on time.
//
//   bench_cluster_nodes [--rate SPOTS_PER_S_PER_NODE] [--seconds N] [--runs N]
//   bench_cluster_nodes --serve RATE SECONDS SEED [--flood]     (one node; used internally)

#include "StallProbe.h"

#include "app/Session.h"
#include "cluster/ClusterSubsystem.h"
#include "common/UserMessages.h"
#include "config/FirstRunPrompts.h"
#include "spots/SpotStore.h"
#include "support/ManualClock.h"
#include "view/DisplayModel.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tallyburn;

namespace {

const QDateTime Now(QDate(2026, 12, 21), QTime(14, 35, 0), Qt::UTC);
// spotLine() indexes these fourteen prefixes and the nine band bases below with the literals 14
// and 9, so changing either array means changing those numbers too.
const char* const Prefixes[] = {"DL", "JA", "K",  "W",  "G",  "F",  "I",
                                "EA", "VK", "UA", "PY", "LU", "ZS", "VU"};
const double BandBase[] = {1820, 3510, 7010, 10110, 14010, 18070, 21010, 24895, 28010};

// Builds one CW report from random draws and a serial. The draws come from the caller's generator
// in a fixed sequence, so a node with the same seed sends the same lines in each run.
QByteArray spotLine(QRandomGenerator& rng, int serial)
{
    // One number picks the call and its place in the band: 1234 gives prefix 1234 % 14 = 2 ("K"),
    // digit 4 and suffix 1234 / 140 + 10 = 18, so K4A18, about 34 kHz above the band's base.
    const int call = int(rng.bounded(3000));
    const int band = int(rng.bounded(9));
    const QByteArray dx = QByteArray(Prefixes[call % 14]) + QByteArray::number(call % 10) + "A"
                          + QByteArray::number(call / 140 + 10);
    // Spotter names have seven or eight characters. The padding below makes up the difference:
    // DL1ABC-# gets 9 - 3 = 6 blanks and K1ABC-# gets 9 - 2 = 7, so the frequency begins after 21
    // characters in both.
    const QByteArray spotter = QByteArray(Prefixes[rng.bounded(14)]) + "1ABC-#";
    const QByteArray freq = QByteArray::number(BandBase[band] + (call % 80) + rng.bounded(3) * 0.1, 'f', 1);
    // Every comment differs, so no report is a duplicate and each one changes the database.
    QByteArray line = "DX de " + spotter + ":" + QByteArray(9 - qMin(8, int(spotter.size()) - 5), ' ') + freq
                      + "  " + dx.leftJustified(12) + " CW " + QByteArray::number(serial % 40 + 5) + " dB "
                      + QByteArray::number(serial) + " WPM CQ   1434Z\r\n";
    return line;
}

// One node: accepts one client, reads its login, then sends `rate` spots a second in small
// writes for `seconds`, or floods without a line end; stays open until killed.
int serve(int rate, int seconds, quint32 seed, bool flood)
{
    QTcpServer server;
    // Port 0 lets the system pick a free port, so several nodes can run side by side; the parent
    // learns it from the line printed below.
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    std::printf("%u\n", server.serverPort());
    // Standard output is a pipe here and would be buffered; without the flush the parent would
    // wait for the port in vain.
    std::fflush(stdout);
    QTcpSocket* client = nullptr;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        client = server.nextPendingConnection();
        client->write("login: ");
        QRandomGenerator rng(seed);
        auto serial = std::make_shared<int>(0);
        auto timer = new QTimer(client);
        timer->setInterval(10);
        // With 100 ticks a second, 1500 spots/s become 15 a tick, and 7500 spots in 5 s take 500
        // ticks. The division drops remainders (1550 also gives 15), and a rate under 100 still
        // sends one a tick; total caps the count either way.
        const int perTick = std::max(1, rate / 100);
        const int total = rate * seconds;
        QObject::connect(timer, &QTimer::timeout, client,
                         [client, timer, perTick, total, serial, flood, rng]() mutable {
                             if (flood) {
                                 // Tops up only while less than 1 MiB waits unsent, so a slow
                                 // reader cannot make the node's own buffer grow without end.
                                 if (client->bytesToWrite() < (1 << 20))
                                     client->write(QByteArray(256 * 1024, 'x'));
                                 return;
                             }
                             QByteArray chunk;
                             for (int i = 0; i < perTick && *serial < total; ++i)
                                 chunk += spotLine(rng, (*serial)++);
                             if (!chunk.isEmpty())
                                 client->write(chunk);
                             if (*serial >= total)
                                 timer->stop();
                         });
        // The node greets once the login has arrived, as a real one does.
        QObject::connect(client, &QTcpSocket::readyRead, client, [client, timer] {
            if (client->readAll().contains('\n') && !timer->isActive()) {
                client->write("\r\nHello\r\n");
                timer->start();
            }
        });
    });
    return QCoreApplication::exec();
}

class QuietMessages final : public UserMessages {
public:
    int count = 0;
    void showMessage(const QString&) override { ++count; }
};

// What one run yields. recorded counts additions and changes together, so it measures reports
// taken in, not distinct entries; a session that fails to start leaves it all at zero.
struct RunResult {
    double spotsPerSecond = 0;
    double longestStallMs = 0;
    qint64 recorded = 0;
    int logLines = 0;
};

// Starts the nodes first, because their ports go into the settings file, then runs a full session
// against them until watch ends the event loop. Clock and stall probe start once the first spot is
// recorded, which keeps connecting and logging in out of the figures.
RunResult runOnce(int rate, int seconds, bool withFlood)
{
    const int nodes = 4;
    std::vector<std::unique_ptr<QProcess>> children;
    std::vector<quint16> ports;
    for (int i = 0; i < nodes; ++i) {
        auto child = std::make_unique<QProcess>();
        QStringList args{QStringLiteral("--serve"), QString::number(rate), QString::number(seconds),
                         QString::number(100 + i)};
        if (withFlood && i == 3)
            args << QStringLiteral("--flood");
        child->start(QCoreApplication::applicationFilePath(), args);
        // Blocks until the child has printed its port, which also means that it is already
        // listening when the session connects.
        child->waitForReadyRead(10000);
        ports.push_back(quint16(child->readLine().trimmed().toUInt()));
        children.push_back(std::move(child));
    }

    QTemporaryDir dir;
    QByteArray ini = "[General]\nCallsign=W1XYZ\nOperatorLocation=1\n[Cluster]\n";
    // The first arg() replaces each %1 with the node number, leaving %2 for the port: node 2 on
    // port 40001 gets ClusterCaption2=NODE2 and ClusterPort2=40001.
    for (int i = 0; i < nodes; ++i)
        ini += QStringLiteral(
                   "ClusterEnabled%1=1\nClusterAutoConnect%1=1\nClusterHost%1=127.0.0.1\nClusterPort%1=%2\n"
                   "ClusterCaption%1=NODE%1\nClusterUsername%1=W1XYZ\n")
                   .arg(i)
                   .arg(ports[size_t(i)])
                   .toUtf8();
    QDir().mkpath(dir.path() + QStringLiteral("/config/Corvalet"));
    QFile file(dir.path() + QStringLiteral("/config/Corvalet/Tallyburn.ini"));
    file.open(QIODevice::WriteOnly);
    file.write(ini);
    file.close();

    ManualClock clock(Now);
    QuietMessages messages;
    UnattendedPrompts prompts;
    Session session({dir.path() + QStringLiteral("/home"), dir.path() + QStringLiteral("/config")}, clock,
                    messages, prompts);
    session.setClockInterval(1);
    RunResult result;
    if (!session.start())
        return result;
    QElapsedTimer elapsed;
    qint64 lastRecordNs = 0;
    // Before watch has started the clock, elapsed is invalid and the time stays 0; afterwards it
    // holds the moment of the latest record, which both the idle test and the rate use.
    const auto counted = [&] {
        ++result.recorded;
        lastRecordNs = elapsed.isValid() ? elapsed.nsecsElapsed() : 0;
    };
    // Both signals count: a report may add an entry or change one that exists, and either way it
    // went through the whole pipeline.
    QObject::connect(&session.spotStore(), &SpotStore::entryAdded, &session.spotStore(), counted);
    QObject::connect(&session.spotStore(), &SpotStore::entryChanged, &session.spotStore(), counted);

    StallProbe stalls;

    // 1500 spots/s for 5 s from four nodes make 30,000; with a flood only three nodes send spots,
    // so 22,500. The cast comes first so that the product is computed in 64 bits.
    const qint64 expected = qint64(rate) * seconds * (withFlood ? nodes - 1 : nodes);
    bool started = false;
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        if (!started && result.recorded > 0) {
            started = true;
            elapsed.start();
            stalls.start();
        }
        // Done when every spot is in, or when nothing more has come for a second (a report
        // that repeats another exactly changes nothing and is not counted).
        if (result.recorded >= expected
            || (started && elapsed.elapsed() > seconds * 1000
                && elapsed.nsecsElapsed() - lastRecordNs > 1000000000LL))
            QCoreApplication::exit(0);
    });
    watch.start();
    QCoreApplication::exec();
    // Time runs to the last record, not to the exit, so the idle second spent waiting for
    // stragglers does not lower the rate.
    const double secondsTaken = lastRecordNs / 1e9;
    result.spotsPerSecond = secondsTaken > 0 ? result.recorded / secondsTaken : 0;
    result.longestStallMs = stalls.longestMs();
    session.shutdown();
    QFile log(dir.path() + QStringLiteral("/home/ErrorLog.txt"));
    if (log.open(QIODevice::ReadOnly))
        result.logLines = int(log.readAll().count('\n'));
    for (auto& child : children) {
        child->kill();
        child->waitForFinished(5000);
    }
    return result;
}

// Takes a copy to sort. With an even count it returns the upper of the two middle values: 1, 2, 3,
// 4 gives 3.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption rateOption(QStringLiteral("rate"), QStringLiteral("spots per second per node"),
                                  QStringLiteral("n"), QStringLiteral("1500"));
    QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("seconds of streaming"),
                                     QStringLiteral("n"), QStringLiteral("5"));
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs (median)"),
                                  QStringLiteral("n"), QStringLiteral("3"));
    QCommandLineOption serveOption(QStringLiteral("serve"), QStringLiteral("run one node"));
    QCommandLineOption floodOption(QStringLiteral("flood"), QStringLiteral("the node floods"));
    parser.addOptions({rateOption, secondsOption, runsOption, serveOption, floodOption});
    parser.process(app);
    if (parser.isSet(serveOption)) {
        const QStringList args = parser.positionalArguments();
        if (args.size() < 3)
            return 2;
        return serve(args[0].toInt(), args[1].toInt(), args[2].toUInt(), parser.isSet(floodOption));
    }
    const int rate = parser.value(rateOption).toInt();
    const int seconds = parser.value(secondsOption).toInt();
    // Keeps at least one run, so that last and both medians rest on a measured value.
    const int runs = std::max(1, parser.value(runsOption).toInt());
    std::printf("four nodes, %d spots/s each, %d s, %d runs\n", rate, seconds, runs);
    for (const bool flood : {false, true}) {
        std::vector<double> rates, stalls;
        RunResult last;
        for (int i = 0; i < runs; ++i) {
            last = runOnce(rate, seconds, flood);
            rates.push_back(last.spotsPerSecond);
            stalls.push_back(last.longestStallMs);
        }
        std::printf("  %-34s median %6.0f spots/s recorded, longest event-loop stall median %5.1f ms "
                    "(last run: %lld recorded, %d error-log lines)\n",
                    flood ? "three nodes streaming, one flooding:" : "four nodes streaming:", median(rates),
                    median(stalls), last.recorded, last.logLines);
    }
    return 0;
}
