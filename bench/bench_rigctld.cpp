// The radio through rigctld: how long the event loop stands still while the readout is polled
// and the radio tuned every 2 s, and how long a tune takes to show in the readout, against
// Hamlib's dummy radio (rigctld -m 1), a radio that takes 50 or 300 ms a command, one after
// the other (a rigctld behind a slow serial line, played in this process), and a rigctld that stops
// answering.
//
//   bench_rigctld [--seconds N] [--runs N]

#include "StallProbe.h"

#include "common/LocaleInfo.h"
#include "links/RigctldTransceiver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tallyburn;

namespace {

// Takes its own copy because it sorts. With an even count the upper of the two middle values is
// returned, not their mean: 10, 20, 30, 40 gives index 2, which is 30.
double median(std::vector<double> values)
{
    // A run in which no tune was seen passes an empty list; it is reported as 0.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Keeps the event loop turning for ms milliseconds, or less if until turns true. The condition is
// tested before each pass, so one that already holds returns without handling an event. The 5 caps
// a pass; with nothing pending a pass returns at once, so the loop spins rather than sleeps.
void runFor(int ms, const std::function<bool()>& until = {})
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms && !(until && until()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A radio that answers every command after delayMs, from this event loop's timers.
class SlowRig : public QObject {
public:
    explicit SlowRig(int delayMs) : m_delayMs(delayMs)
    {
        m_clock.start();
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting clients, so they are taken
            // until none is left.
            while (QTcpSocket* client = m_server.nextPendingConnection()) {
                // Moves the socket from the server's ownership to this object's, so it lives as
                // long as the radio.
                client->setParent(this);
                connect(client, &QTcpSocket::readyRead, this, [this, client] {
                    // readyRead may bring several commands or part of one. An unfinished line
                    // stays buffered until the rest arrives.
                    while (client->canReadLine()) {
                        // One command after the other, as over a serial line.
                        const QByteArray line = client->readLine().trimmed();
                        const qint64 now = m_clock.elapsed();
                        // A command starts when the one before it has finished, or now if the
                        // radio is idle. At 50 ms, two commands arriving together at 100 are
                        // answered at 150 and 200, so their timers run 50 and 100 ms.
                        m_freeAt = std::max(m_freeAt, now) + m_delayMs;
                        // With the socket as context, a pending answer is dropped if the socket is
                        // deleted. The command is carried out when the timer fires, not on
                        // arrival, so a read queued behind a set returns the new value.
                        QTimer::singleShot(int(m_freeAt - now), client,
                                           [this, client, line] { client->write(answer(line)); });
                    }
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    // Plays the few commands the bench needs: f and m read the state, F and M with the right
    // number of words change it. Everything else is acknowledged with RPRT 0 and changes nothing.
    QByteArray answer(const QByteArray& line)
    {
        if (line == "f")
            return QByteArray::number(m_hz) + '\n';
        if (line == "m")
            return m_mode + "\n2400\n";
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2 && words.at(0) == "F")
            m_hz = words.at(1).toLongLong();
        else if (words.size() == 3 && words.at(0) == "M")
            m_mode = words.at(1);
        return "RPRT 0\n";
    }

    int m_delayMs;
    QElapsedTimer m_clock;
    // When the last queued command will be finished, on m_clock. It lies in the past while the
    // radio is idle.
    qint64 m_freeAt = 0;
    QTcpServer m_server;
    qint64 m_hz = 14025000;
    QByteArray m_mode = "CW";
};

// The figures of one run. The median covers only the tunes that showed up, so it has to be read
// beside tunesSeen.
struct Result {
    double longestStallMs = 0;
    double medianTuneMs = 0;
    int tunes = 0;
    int tunesSeen = 0;
};

// Tunes every 2 s to another frequency for `seconds`; pause, if given, runs after the
// first tune (the rigctld stopping).
Result measure(quint16 port, int seconds, const std::function<void()>& pause = {})
{
    const LocaleInfo locale(QLocale::c());
    RigctldTransceiver rig(locale);
    rig.start(QStringLiteral("127.0.0.1"), port);
    // Connecting comes before the stall probe starts, so its cost stays out of the figures. After
    // 10 s the run goes on even if the link is not up.
    runFor(10000, [&] { return rig.isUp(); });

    StallProbe stalls;
    stalls.start();

    Result result;
    std::vector<double> tuneMs;
    for (int second = 0; second < seconds; second += 2) {
        // Each step asks for a new frequency, so the readout of an earlier tune cannot pass for
        // this one. At second 4 it is 7000 + 40 + 1.5, sent as 7041.5 and awaited as 7041.50.
        const QString kHz = QString::number(7000.0 + 10.0 * second + 1.5, 'f', 1);
        const QString shown = QString::number(kHz.toDouble(), 'f', 2);
        QElapsedTimer tuned;
        tuned.start();
        rig.tune(kHz, QStringLiteral("CW"));
        ++result.tunes;
        // Runs before the event loop turns again, so the daemon is halted just after the tune was
        // asked for.
        if (second == 0 && pause)
            pause();
        bool seen = false;
        // The condition returns false even once the tune is seen: the full 2 s must pass to keep
        // the spacing and to go on measuring stalls.
        runFor(2000, [&] {
            if (!seen && rig.frequencyText() == shown) {
                seen = true;
                tuneMs.push_back(tuned.nsecsElapsed() / 1e6);
            }
            return false;
        });
        result.tunesSeen += seen ? 1 : 0;
    }
    // The probe stops before the transceiver does, so shutting down the link is not counted as a
    // stall.
    stalls.stop();
    result.longestStallMs = stalls.longestMs();
    result.medianTuneMs = median(tuneMs);
    rig.stop();
    return result;
}

void report(const char* what, const std::vector<Result>& results)
{
    // Each run gives one value to either list, and the median is taken over the runs. The tune
    // counts come from the last run, so results must not be empty.
    std::vector<double> stalls, tunes;
    for (const Result& r : results) {
        stalls.push_back(r.longestStallMs);
        tunes.push_back(r.medianTuneMs);
    }
    std::printf("  %-36s longest event-loop stall median %5.1f ms, tune to readout median %6.1f ms "
                "(%d of %d tunes seen in the last run)\n",
                what, median(stalls), median(tunes), results.back().tunesSeen, results.back().tunes);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int seconds = 20;
    int runs = 3;
    const QStringList arguments = app.arguments();
    // Stops one short of the end because an option needs a value after it. A value that is not a
    // number reads as 0 and is raised to the minimum, 2 seconds or 1 run.
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--seconds"))
            seconds = std::max(2, arguments.at(i + 1).toInt());
        else if (arguments.at(i) == QLatin1String("--runs"))
            runs = std::max(1, arguments.at(i + 1).toInt());
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("rigctld"));
    if (program.isEmpty()) {
        std::fprintf(stderr, "bench_rigctld: rigctld not found (Debian package libhamlib-utils)\n");
        return 1;
    }
    std::printf("bench_rigctld: %d s a run, %d runs each, one tune every 2 s\n", seconds, runs);

    const auto withRigctld = [&](bool stopping) {
        std::vector<Result> results;
        for (int run = 0; run < runs; ++run) {
            // Listening on port 0 makes the system choose a free port. The probe is closed again
            // so that rigctld can bind that number.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            const quint16 port = probe.serverPort();
            probe.close();
            QProcess rigctld;
            rigctld.start(program,
                          {QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-T"),
                           QStringLiteral("127.0.0.1"), QStringLiteral("-t"), QString::number(port)});
            rigctld.waitForStarted();
            // A started process may not be listening yet, so connections are tried, up to 100 ms
            // each, until one succeeds or 10 s are over.
            runFor(10000, [&] {
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, port);
                return socket.waitForConnected(100);
            });
            results.push_back(
                measure(port, seconds,
                        stopping ? std::function<void()>([&] { ::kill(pid_t(rigctld.processId()), SIGSTOP); })
                                 : std::function<void()>()));
            ::kill(pid_t(rigctld.processId()), SIGCONT);
            // Waiting for the end keeps the old daemon from running into the next run.
            rigctld.kill();
            rigctld.waitForFinished();
        }
        return results;
    };
    report("rigctld -m 1", withRigctld(false));
    for (const int delay : {50, 300}) {
        std::vector<Result> results;
        // The radio listens from its constructor on, so its port is known at once. It shares the
        // event loop with the transceiver, and runFor drives both.
        for (int run = 0; run < runs; ++run) {
            SlowRig slow(delay);
            results.push_back(measure(slow.port(), seconds));
        }
        const QByteArray what = "radio answering after " + QByteArray::number(delay) + " ms";
        report(what.constData(), results);
    }
    report("rigctld stopped after the first tune", withRigctld(true));
    return 0;
}
