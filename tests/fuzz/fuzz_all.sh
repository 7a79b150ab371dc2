#!/bin/sh
# The fuzz build exactly as the README gives it: the libFuzzer project configured and
# built, then every harness run for a few seconds (fuzz_all). It fails when a harness does
# not build or a run finds a crash. Not a ctest case: from scratch it compiles the whole
# tree once more, a file a unit.
#   tests/fuzz/fuzz_all.sh [seconds per harness, 5] [build folder, build/fuzz]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-5}
build=${2:-$root/build/fuzz}
jobs=${VK_FUZZ_JOBS:-6}
cd "$root"
cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVK_ROOT="$root" -DVK_FUZZ_SECONDS="$seconds"
cmake --build "$build" --target fuzz_all -j "$jobs"
echo "every harness built and ran $seconds s"
