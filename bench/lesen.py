#!/usr/bin/env python3
"""Benchmark of the entry reader: CPU time and peak memory.

1. CPU time on 256 MiB of entries (one long series at the first prompt),
   against `wc -w` (LC_ALL=C) and against a bare reference, zaehlen.c
   beside this script (built here with cc -O2), which reads the same file in
   64 KiB blocks and only counts its words. Each is run several times; the
   best run counts. Goal: at most 0.6 times `wc -w`.
2. Peak memory (maximum resident set) on a single word of 1 GiB, measured
   by GNU time (Debian package time). Goal: at most 4 MiB.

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


def best_cpu(cmd, infile, env=None):
    times = []
    for _ in range(RUNS):
        cpu, _, rc = run(cmd, infile, env)
        if rc != 0:
            sys.exit(f"{cmd[0]} exited with {rc} on {infile}")
        times.append(cpu)
    return min(times)


def main():
    prog = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/tastwerk")
    c_env = dict(os.environ, LC_ALL="C")
    with tempfile.TemporaryDirectory() as tmp:
        bare = os.path.join(tmp, "zaehlen")
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "zaehlen.c")
        subprocess.run(["cc", "-O2", "-o", bare, source], check=True)
        entries = os.path.join(tmp, "eintraege")
        write_entries(entries, 256 * MIB)
        wc = best_cpu(["wc", "-w"], entries, c_env)
        count = best_cpu([bare], entries)
        own = best_cpu([prog], entries)
        print(f"256 MiB of entries, CPU time: tastwerk {own:.3f} s, wc -w {wc:.3f} s,"
              f" bare count {count:.3f} s")
        print(f"  tastwerk / wc -w: {own / wc:.2f} (goal: at most 0.6)")
        print(f"  tastwerk / bare count: {own / count:.2f}")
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
        print(f"1 GiB single word: peak memory {kib / 1024:.1f} MiB (goal: at most 4 MiB)")


if __name__ == "__main__":
    main()
