#!/usr/bin/env python3
"""The two pauses of the introduction, on the real program: the gap before
line 22 and the gap before line 33 each last 2 s (at least 1.9 s and at
most 3 s), and no other line waits that long (there are exactly two pauses).

Usage: pausen.py PROGRAM [EMULATOR...]
"""
import subprocess
import sys
import time

p = subprocess.Popen(sys.argv[2:] + sys.argv[1:2], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                     stderr=subprocess.PIPE)
# All the answers are there from the start, so only a pause can hold a line back.
p.stdin.write(b"0\n" * 6 + b"n\na\n")
p.stdin.close()
stamps = []
start = time.monotonic()
for line in p.stdout:
    stamps.append(time.monotonic())
p.wait(timeout=60)

fails = []
if p.returncode != 0:
    fails.append(f"exit status {p.returncode}")
if len(stamps) < 40:
    fails.append(f"only {len(stamps)} lines")
else:
    gaps = [b - a for a, b in zip([start] + stamps, stamps)]  # gaps[i]: wait before line i+1
    for i, gap in enumerate(gaps):
        line = i + 1
        if line in (22, 33) and not 1.9 <= gap <= 3:
            fails.append(f"pause before line {line} took {gap:.2f} s, want 2 s")
        if line not in (22, 33) and gap >= 1.9:
            fails.append(f"line {line} came {gap:.2f} s after the one before: a third pause")
    print("gaps before lines 22 and 33: %.2f s, %.2f s" % (gaps[21], gaps[32]))
for f in fails:
    print(f, file=sys.stderr)
sys.exit(1 if fails else 0)
