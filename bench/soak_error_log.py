#!/usr/bin/env python3
"""Soak run: how big does the error log grow while the spot database is unusable?

Starts a scripted cluster node on a loopback port that streams spot lines at a fixed rate,
and the headless program against a spot database file that holds garbage, so that every
drain pass fails. Prints the error log's size once a minute and at the end, with the number
of lines sent. The log folds repeats within a minute and is set aside at 1 MB, so it must
stay small however long the run.

    bench/soak_error_log.py build-test/src/app/tallyburn [--minutes 10] [--rate 100]
"""

import argparse
import os
import pathlib
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time


def serve_spots(listener, rate, stop, sent):
    connection, _ = listener.accept()
    connection.sendall(b"login: ")
    number = 0
    interval = 1.0 / rate
    next_send = time.monotonic()
    while not stop.is_set():
        number += 1
        call = "QA%dX%s" % (number % 10, chr(ord("A") + number % 26) * 2)
        frequency = 14000.0 + (number % 300)
        line = "DX de DL1ABC:     %7.1f  %-12s soak %-20d %sZ\r\n" % (
            frequency, call, number, time.strftime("%H%M", time.gmtime()))
        try:
            connection.sendall(line.encode("ascii"))
        except OSError:
            break
        sent[0] += 1
        next_send += interval
        delay = next_send - time.monotonic()
        if delay > 0:
            time.sleep(delay)
    connection.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--minutes", type=float, default=10)
    parser.add_argument("--rate", type=int, default=100)
    args = parser.parse_args()

    work = pathlib.Path(tempfile.mkdtemp(prefix="tallyburn-soak-"))
    home = work / "home"
    config = work / "config"
    (home / "Databases").mkdir(parents=True)
    (config / "Corvalet").mkdir(parents=True)
    (home / "Databases" / "Spots.db").write_bytes(os.urandom(64 * 1024))

    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    port = listener.getsockname()[1]
    (config / "Corvalet" / "Tallyburn.ini").write_text(
        "[General]\nCallsign=QA1BC\nOperatorLocation=5\n"
        "[WebServer]\nWebServerPort=0\n"
        "[Cluster]\nClusterEnabled0=1\nClusterAutoConnect0=1\n"
        "ClusterHost0=127.0.0.1\nClusterPort0=%d\nClusterUsername0=QA1BC\n"
        "IRCEnabled=0\nIRCAutoConnect=0\n" % port)

    stop = threading.Event()
    sent = [0]
    node = threading.Thread(target=serve_spots, args=(listener, args.rate, stop, sent))
    node.start()
    program = subprocess.Popen(
        [args.program, "--headless", "--home", str(home), "--config-dir", str(config)],
        stdout=subprocess.DEVNULL, stderr=open(work / "stderr.txt", "wb"))

    def log_sizes():
        return sum(p.stat().st_size for p in home.glob("ErrorLog*.txt"))

    started = time.monotonic()
    end = started + args.minutes * 60
    print("minute  lines sent  error log bytes")
    while time.monotonic() < end:
        time.sleep(min(60, max(0, end - time.monotonic())))
        minute = (time.monotonic() - started) / 60
        print("%6.1f  %10d  %15d" % (minute, sent[0], log_sizes()), flush=True)
        if program.poll() is not None:
            print("the program ended early with %d" % program.returncode)
            break

    program.send_signal(signal.SIGTERM)
    program.wait(60)
    stop.set()
    node.join(10)
    print("final: %d lines sent, %d bytes of error log in %s"
          % (sent[0], log_sizes(), ", ".join(sorted(p.name for p in home.glob("ErrorLog*.txt")))))
    print("standard error: %s" % (work / "stderr.txt"))
    for line in (home / "ErrorLog.txt").read_text(errors="replace").splitlines()[:6]:
        print("  " + line)
    return 0 if program.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
