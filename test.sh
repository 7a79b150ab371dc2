#!/usr/bin/env bash
# Installs what is missing, builds the sanitized test build (the tests, the benchmark
# programs and the fuzz harnesses' seed replays) and runs every test. Prints the wall
# time of each step at the end, so that a change that slows one shows.
set -euo pipefail
cd "$(dirname "$0")"
jobs="$(nproc)"
steps=()
log=build/test-output.log
report() {
    echo "Wall time of each step (on $jobs cores):"
    printf '  %s\n' "${steps[@]}"
    # ctest's own summary, repeated last so that it closes the output.
    local summary
    summary=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$log" 2>/dev/null | tail -1) || true
    if [ -n "$summary" ]; then
        local failed=${summary%% *} total=${summary##* }
        echo "ctest: $((total - failed)) passed, $failed failed"
    fi
}
trap report EXIT
step() {
    local name=$1; shift
    local start=$SECONDS rc=0
    "$@" || rc=$?
    steps+=("$name $((SECONDS - start)) s")
    return "$rc"
}
step install ./install.sh
# clang generates the sanitized, unoptimised code in a little over half of g++'s CPU time,
# and code generation is most of the build; g++ still builds the tree (README).
step configure cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVK_SANITIZE=ON -DVK_WERROR=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
step build cmake --build build/test -j "$jobs"
# Many tests wait on a display, a child or a server for part of their time: two more
# tests than cores keep the cores busy without crowding the ones that measure time.
# The soak (thirty starts of velkin) runs by hand: ctest --test-dir build/test -L soak.
rm -f "$log"
run_tests() {
    ctest --test-dir build/test --output-on-failure -j "$((jobs + 2))" --timeout 300 -LE soak | tee "$log"
}
step test run_tests
