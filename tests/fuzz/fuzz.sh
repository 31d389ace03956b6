#!/bin/sh
# Builds the encoding module's fuzz target with clang 14 in build-fuzz and
# runs it for a fixed time, starting from the small corpus beside this
# script. Each run starts its mutations afresh, so runs add up to more
# ground; libFuzzer prints the start value it took. Any finding stops it
# with a status other than 0 and leaves the input that found it in
# build-fuzz/, from which the finding can be run again.
# Usage: tests/fuzz/fuzz.sh [seconds]   (default 30; from the repository's top)
set -eu
sekunden=${1:-30}
hier=$(dirname "$0")
cmake -S "$hier" -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14
cmake --build build-fuzz
rm -rf build-fuzz/korpus
cp -r "$hier/korpus" build-fuzz/korpus
build-fuzz/kodierung_fuzz -max_total_time="$sekunden" \
  -artifact_prefix=build-fuzz/ -print_final_stats=1 build-fuzz/korpus
