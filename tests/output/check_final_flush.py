#!/usr/bin/env python3
"""A report whose last write fails is a failed run.

Writes the TSV of a many-pairs run with --output once to learn its size S,
then runs it again under a file-size limit (SIGXFSZ ignored, so the write
fails with EFBIG instead of killing the process): at S - 1 bytes every write
but the last succeeds, the last one at the final flush fails, and the run
must end with status 8, one line on stderr and no file under the name nor a
temporary one; at S bytes the same run succeeds and writes the same file.
The same holds for a single pair written to /dev/full, whose only write is
the final flush.

Usage: check_final_flush.py VELLICOR FAMILY.fa PAIR.fa SCRATCH_DIR
"""
import os
import resource
import shutil
import signal
import subprocess
import sys

vellicor, family, pair, scratch = sys.argv[1:5]
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)
failures = []


def run(arguments, size_limit=None):
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size_limit, size_limit))

    return subprocess.run([vellicor] + arguments, capture_output=True, text=True, cwd=scratch,
                          preexec_fn=limit if size_limit is not None else None)


def expect_failure(what, result, reason):
    if result.returncode != 8:
        failures.append(f"{what}: status {result.returncode}, expected 8")
    if result.stderr.count("\n") != 1 or reason not in result.stderr:
        failures.append(f"{what}: stderr {result.stderr!r}, expected one line with {reason!r}")


many = ["-t", "1", "--all-vs-all", "-i", family, "--format", "tsv", "-q", "-o"]
whole = run(many + ["whole.tsv"])
if whole.returncode != 0:
    sys.exit(f"the unlimited run failed: {whole.returncode} {whole.stderr}")
with open(os.path.join(scratch, "whole.tsv"), "rb") as stream:
    expected = stream.read()
size = len(expected)
if size < 4 * 8192:
    sys.exit(f"the report of {size} bytes is too small to need several writes")

last_byte = run(many + ["limited.tsv"], size - 1)
expect_failure(f"limit {size - 1}", last_byte, "File too large")
left = sorted(name for name in os.listdir(scratch) if name != "whole.tsv")
if left:
    failures.append(f"limit {size - 1}: left {left}")

exact = run(many + ["limited.tsv"], size)
if exact.returncode != 0 or exact.stderr:
    failures.append(f"limit {size}: status {exact.returncode}, stderr {exact.stderr!r}")
elif open(os.path.join(scratch, "limited.tsv"), "rb").read() != expected:
    failures.append(f"limit {size}: the file differs from the unlimited run's")

expect_failure("one pair to /dev/full", run(["-t", "1", pair, "-o", "/dev/full"]), "No space left on device")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
