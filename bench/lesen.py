#!/usr/bin/env python3
"""Benchmark of the entry reader: CPU time and peak memory.

1. CPU time on 256 MiB of entries (one long series at the first prompt),
   against `wc -w` (LC_ALL=C) on the same file. Each is run several times;
   the best run counts.
2. Peak memory (maximum resident set) on a single word of 1 GiB, measured
   by GNU time (Debian package time).

Usage: bench/lesen.py [path/to/tastwerk]   (default: build/tastwerk)
"""
import os
import resource
import subprocess
import sys
import tempfile

MIB = 1 << 20
RUNS = 3


def run(cmd, infile, env=None):
    """Runs cmd with infile as standard input; returns (cpu seconds, peak KiB, rc)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    with open(infile, "rb") as f:
        p = subprocess.run(cmd, stdin=f, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, env=env)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, after.ru_maxrss, p.returncode


def write_entries(path, size):
    # All outputs named over and over in the series for F0 forward, then a
    # complete rest of the dialogue, so the whole file is read.
    line = b"v h 1 2 3 4 5 6 7 8\n"
    chunk = line * (MIB // len(line))
    with open(path, "wb") as f:
        written = 0
        while written + len(chunk) <= size:
            f.write(chunk)
            written += len(chunk)
        f.write(b"0\n0\n0\n0\n0\n0\nn\na\n")


def write_word(path, size):
    chunk = b"x" * MIB
    with open(path, "wb") as f:
        for _ in range(size // MIB):
            f.write(chunk)


def main():
    prog = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/tastwerk")
    c_env = dict(os.environ, LC_ALL="C")
    with tempfile.TemporaryDirectory() as tmp:
        entries = os.path.join(tmp, "eintraege")
        write_entries(entries, 256 * MIB)
        wc = min(run(["wc", "-w"], entries, c_env)[0] for _ in range(RUNS))
        own = []
        for _ in range(RUNS):
            cpu, _, rc = run([prog], entries)
            if rc != 0:
                sys.exit(f"tastwerk exited with {rc} on the entries file")
            own.append(cpu)
        best = min(own)
        print(f"256 MiB of entries: tastwerk {best:.3f} s CPU, wc -w {wc:.3f} s CPU,"
              f" ratio {best / wc:.2f}")
        os.remove(entries)

        word = os.path.join(tmp, "wort")
        write_word(word, 1024 * MIB)
        # The peak of a child of this script would include the script's own
        # memory (Linux carries it over the exec), so GNU time, a small
        # process, starts the program and reports its peak.
        with open(word, "rb") as f:
            out = subprocess.run(["/usr/bin/time", "-f", "%M", prog], stdin=f,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        kib = int(out.stderr.decode().strip().splitlines()[-1])
        print(f"1 GiB single word: peak memory {kib / 1024:.1f} MiB")


if __name__ == "__main__":
    main()
