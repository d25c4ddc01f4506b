#!/usr/bin/env python3
"""An interrupted run leaves its output files as they were.

Starts a long many-pairs run with --output, waits until its temporary file
exists (so the run is writing), interrupts it, and checks that the run ended
by the signal, that the earlier file of that name is untouched and that no
temporary file is left. Then the same run, finished, replaces the file, and
a run writing to /dev/stdout still writes there.

Usage: check_interrupted_output.py VELLICOR FAMILY.fa SCRATCH_DIR
"""
import os
import shutil
import signal
import subprocess
import sys
import time

vellicor, family, scratch = sys.argv[1:4]
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)
output = os.path.join(scratch, "hits.tsv")
failures = []


def leftovers():
    return sorted(name for name in os.listdir(scratch) if name.startswith(".vellicor-"))


for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
    with open(output, "w") as earlier:
        earlier.write("earlier\n")
    run = subprocess.Popen([vellicor, "-t", "1", "--shuffles", "2000", "--all-vs-all", "-i", family, "-o",
                            output, "--threads", "2", "-q"], stderr=subprocess.DEVNULL)
    deadline = time.time() + 20
    while (not leftovers() and open(output).read() == "earlier\n" and run.poll() is None
           and time.time() < deadline):
        time.sleep(0.01)
    if run.poll() is not None:
        failures.append(f"{number.name}: the run ended before it could be interrupted")
        continue
    run.send_signal(number)
    status = run.wait(timeout=60)
    if status != -number:
        failures.append(f"{number.name}: status {status}, not killed by the signal")
    if open(output).read() != "earlier\n":
        failures.append(f"{number.name}: the earlier file was changed")
    if leftovers():
        failures.append(f"{number.name}: temporary files left: {leftovers()}")

finished = subprocess.run([vellicor, "-t", "1", "--all-vs-all", "-i", family, "-o", output, "-q"],
                          capture_output=True, text=True)
rows = open(output).read().splitlines()
if finished.returncode != 0 or len(rows) != 1 + 45 * 44 // 2 or leftovers():
    failures.append(f"finished run: status {finished.returncode}, {len(rows)} lines, left {leftovers()}")

to_stdout = subprocess.run([vellicor, "-t", "1", "--all-vs-all", "-i", family, "-o", "/dev/stdout", "-q"],
                           capture_output=True, text=True)
if to_stdout.returncode != 0 or to_stdout.stdout.splitlines() != rows:
    failures.append(f"-o /dev/stdout: status {to_stdout.returncode}, not the same rows")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
