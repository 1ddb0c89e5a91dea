#!/usr/bin/env python3
"""End-to-end intake: how many spots a second does the real program take in, and at what cost?

Starts a scripted cluster node on a loopback port that streams DXSpider-format spot lines
("DX de SPOTTER:  freq  CALL  comment  HHMMZ", the current UTC time, a new callsign on every
line) at a chosen rate for a fixed time, into the real program: headless, and with its
window under the offscreen platform. The settings come from a generated INI that keeps it off
the network (no IRC, the web server on an ephemeral port, the nodes on 127.0.0.1). With
--nodes N (up to four) the program connects to N such nodes at once, each streaming at the
rate, with callsigns of its own.

For every rate and way of running it prints: spots sent and recorded (rows of the Spots
table after a clean SIGTERM), lost, CPU per spot (utime+stime from /proc between the node's
first line and the end of the drain), peak resident memory (VmHWM), drain time (from the
last line sent to the last row appearing, by polling the database read-only) and the size of
the error log. Each figure is the median of --runs runs; within a run both ways of running
see the same rate one after the other, and the last column is the window's CPU per spot over
the headless one. The longest event-loop stall cannot be seen from outside; bench_window
measures it.

    bench/bench_intake.py build-release/src/app/tallyburn [--rates 50,1000,6000] \
        [--seconds 30] [--runs 3] [--modes headless,window] [--nodes 1]

A benchmark, not a test: it is not part of ctest and never fails on a figure.
"""

import argparse
import os
import pathlib
import shutil
import signal
import socket
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import threading
import time

PREFIXES = ["DL", "G", "F", "I", "EA", "OH", "SM", "W", "K", "JA", "VK", "PY", "LU", "ZS", "UA", "SP"]
LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
SPOTTERS = ["DL1ABC", "G4XYZ", "W1AW", "OH2BH", "JA1NUT", "K1TTT", "F5IN", "SM5AQD"]
# Lines are sent in small batches at this tick, so a rate of thousands a second is not
# limited by the driver's own sleeping.
TICK = 0.005


def unique_call(number):
    """A distinct, well-formed callsign for every number below 16 * 10 * 26**3."""
    suffix = ""
    rest = number
    for _ in range(3):
        suffix += LETTERS[rest % 26]
        rest //= 26
    digit = rest % 10
    prefix = PREFIXES[(rest // 10) % len(PREFIXES)]
    return "%s%d%s" % (prefix, digit, suffix)


def spot_line(number):
    spotter = SPOTTERS[number % len(SPOTTERS)]
    frequency = 14000.0 + (number % 3500) / 10.0
    return "DX de %s:%s%8.1f  %-12s bench %-19d %sZ\r\n" % (
        spotter, " " * max(1, 9 - len(spotter)), frequency, unique_call(number), number,
        time.strftime("%H%M", time.gmtime()))


class Node:
    """The scripted node: accepts the program's connection, then streams spots at a rate."""

    def __init__(self, rate, seconds, first_number):
        self.rate = rate
        self.seconds = seconds
        self.number = first_number
        self.sent = 0
        self.connected = threading.Event()
        self.finished = threading.Event()
        self.first_sent_at = None
        self.last_sent_at = None
        self.error = None
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.listener.settimeout(120)
        self.port = self.listener.getsockname()[1]
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        try:
            connection, _ = self.listener.accept()
        except OSError as error:
            self.error = "no connection from the program: %s" % error
            self.connected.set()
            self.finished.set()
            return
        self.connection = connection
        try:
            connection.sendall(b"login: ")
            # Let the login exchange settle, and end the prompt's line as a node's greeting
            # does, so that the first spot starts a line of its own.
            time.sleep(1.0)
            connection.sendall(b"\r\nHello QA1BC, this is the bench node\r\n")
            self.connected.set()
            total = int(self.rate * self.seconds)
            start = time.monotonic()
            self.first_sent_at = start
            while self.sent < total:
                due = min(total, int((time.monotonic() - start) * self.rate) + 1)
                if due > self.sent:
                    batch = "".join(spot_line(self.number + i) for i in range(due - self.sent))
                    connection.sendall(batch.encode("ascii"))
                    self.number += due - self.sent
                    self.sent = due
                    self.last_sent_at = time.monotonic()
                time.sleep(TICK)
        except OSError as error:
            self.error = "the node's connection broke: %s" % error
        self.connected.set()
        self.finished.set()

    def close(self):
        try:
            self.connection.close()
        except (OSError, AttributeError):
            pass
        self.listener.close()


def cpu_seconds(pid):
    fields = pathlib.Path("/proc/%d/stat" % pid).read_text().rsplit(")", 1)[1].split()
    # Fields 14 and 15 (utime, stime), counted from the state at index 0 after the name.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_rss_kib(pid):
    for line in pathlib.Path("/proc/%d/status" % pid).read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0


def count_rows(database):
    """Rows of the Spots table, read-only, or None while the file or table is not there."""
    if not database.exists():
        return None
    try:
        connection = sqlite3.connect("file:%s?mode=ro" % database, uri=True, timeout=1.0)
        try:
            return connection.execute("SELECT count(*) FROM Spots").fetchone()[0]
        finally:
            connection.close()
    except sqlite3.Error:
        return None


def run_once(program, mode, rate, seconds, first_number, node_count=1):
    work = pathlib.Path(tempfile.mkdtemp(prefix="tallyburn-intake-"))
    home = work / "home"
    config = work / "config"
    home.mkdir()
    (config / "Corvalet").mkdir(parents=True)
    # Each node gets a block of numbers of its own, so no two nodes spot the same call.
    block = int(rate * seconds) + 1
    nodes = [Node(rate, seconds, first_number + slot * block) for slot in range(node_count)]
    cluster = "".join(
        "ClusterEnabled%d=1\nClusterAutoConnect%d=1\nClusterHost%d=127.0.0.1\n"
        "ClusterPort%d=%d\nClusterUsername%d=QA1BC\n" % (slot, slot, slot, slot, node.port, slot)
        for slot, node in enumerate(nodes))
    (config / "Corvalet" / "Tallyburn.ini").write_text(
        "[General]\nCallsign=QA1BC\nOperatorLocation=5\n"
        "[WebServer]\nWebServerPort=0\n"
        "[Cluster]\n" + cluster + "IRCEnabled=0\nIRCAutoConnect=0\n")

    environment = dict(os.environ)
    arguments = [program, "--home", str(home), "--config-dir", str(config)]
    if mode == "headless":
        arguments.insert(1, "--headless")
    else:
        environment["QT_QPA_PLATFORM"] = "offscreen"
    stderr = open(work / "stderr.txt", "wb")
    process = subprocess.Popen(arguments, stdout=subprocess.DEVNULL, stderr=stderr, env=environment)
    result = {"sent": 0, "recorded": 0, "cpu_ms": float("nan"), "rss_mib": 0.0,
              "drain_s": float("nan"), "log_bytes": 0, "rate_sent": 0.0, "error": None}
    try:
        for node in nodes:
            node.connected.wait(150)
        errors = [node.error for node in nodes if node.error]
        if errors or process.poll() is not None:
            result["error"] = errors[0] if errors else "the program ended with %s" % process.returncode
            return result
        cpu_before = cpu_seconds(process.pid)
        database = home / "Databases" / "Spots.db"
        last_count = None
        last_change = time.monotonic()
        sent = lambda: sum(node.sent for node in nodes)
        while not all(node.finished.is_set() for node in nodes):
            count = count_rows(database)
            if count != last_count:
                last_count, last_change = count, time.monotonic()
            time.sleep(0.1)
        # Drain: until every line is in, or nothing new has come for five seconds.
        while True:
            count = count_rows(database)
            now = time.monotonic()
            if count != last_count:
                last_count, last_change = count, now
            if (count is not None and count >= sent()) or now - last_change > 5.0:
                break
            if process.poll() is not None:
                break
            time.sleep(0.05)
        if process.poll() is None:
            result["cpu_ms"] = (cpu_seconds(process.pid) - cpu_before) * 1000.0 / max(1, sent())
            result["rss_mib"] = peak_rss_kib(process.pid) / 1024.0
        if all(node.last_sent_at is not None for node in nodes):
            last_sent_at = max(node.last_sent_at for node in nodes)
            first_sent_at = min(node.first_sent_at for node in nodes)
            result["drain_s"] = max(0.0, last_change - last_sent_at)
            if sent():
                result["rate_sent"] = sent() / max(1e-9, last_sent_at - first_sent_at)
        result["sent"] = sent()
        process.send_signal(signal.SIGTERM)
        process.wait(120)
        if process.returncode != 0:
            result["error"] = "the program ended with %d (see %s)" % (process.returncode, work)
        result["recorded"] = count_rows(database) or 0
        result["log_bytes"] = sum(p.stat().st_size for p in home.glob("ErrorLog*.txt"))
        errors = [node.error for node in nodes if node.error]
        if errors:
            result["error"] = errors[0]
        return result
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        stderr.close()
        for node in nodes:
            node.close()
        if result["error"] is None:
            shutil.rmtree(work, ignore_errors=True)


def median(values):
    values = [v for v in values if v == v]
    return statistics.median(values) if values else float("nan")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program")
    parser.add_argument("--rates", default="50,400,1000,3000,6000,10000")
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--modes", default="headless,window")
    parser.add_argument("--nodes", type=int, default=1, choices=range(1, 5),
                        help="nodes streaming at once, each at the rate")
    args = parser.parse_args()
    rates = [int(r) for r in args.rates.split(",")]
    modes = args.modes.split(",")

    figures = {}
    number = 0
    for run in range(args.runs):
        for rate in rates:
            for mode in modes:
                result = run_once(args.program, mode, rate, args.seconds, number, args.nodes)
                number += result["sent"] + 1
                figures.setdefault((rate, mode), []).append(result)
                print("run %d, %d/s x %d %s: sent %d (%.0f/s), recorded %d, %.3f ms CPU/spot, "
                      "%.1f MiB peak, drain %.2f s, error log %d bytes%s"
                      % (run + 1, rate, args.nodes, mode, result["sent"], result["rate_sent"], result["recorded"],
                         result["cpu_ms"], result["rss_mib"], result["drain_s"], result["log_bytes"],
                         "; " + result["error"] if result["error"] else ""), flush=True)

    print()
    print("Medians of %d runs, %g s per rate, %d node(s) each at the rate"
          % (args.runs, args.seconds, args.nodes))
    print("%7s %-8s %9s %9s %7s %7s %12s %9s %9s %10s"
          % ("rate/s", "mode", "sent", "recorded", "lost", "lost %", "CPU/spot ms", "peak MiB",
             "drain s", "log bytes"))
    for rate in rates:
        for mode in modes:
            results = figures[(rate, mode)]
            sent = median([r["sent"] for r in results])
            recorded = median([r["recorded"] for r in results])
            lost = median([r["sent"] - r["recorded"] for r in results])
            print("%7d %-8s %9d %9d %7d %6.2f%% %12.3f %9.1f %9.2f %10d"
                  % (rate, mode, sent, recorded, lost, 100.0 * lost / max(1, sent),
                     median([r["cpu_ms"] for r in results]), median([r["rss_mib"] for r in results]),
                     median([r["drain_s"] for r in results]), median([r["log_bytes"] for r in results])))
        if "headless" in modes and "window" in modes:
            ratios = [w["cpu_ms"] / h["cpu_ms"]
                      for h, w in zip(figures[(rate, "headless")], figures[(rate, "window")])
                      if h["cpu_ms"] > 0]
            print("%7s window/headless CPU per spot: %.2f (median of the runs' ratios)"
                  % ("", median(ratios)))
    print("Longest event-loop stall: not visible from outside; see bench_window.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
