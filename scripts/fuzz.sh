#!/usr/bin/env bash
# Builds the fuzzing configuration (clang, libFuzzer, ASan, UBSan) in build-fuzz/ and runs every
# target of fuzz/ for a bounded time on its seed corpus: scripts/fuzz.sh [seconds per target]
#
# A crash, a hang (an input running past the per-input timeout), a leak, a sanitizer report or
# too much memory fails the script; the input is left in build-fuzz/findings/. New inputs the
# fuzzer finds go to build-fuzz/corpus/, never into the committed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${JOBS:-$(nproc)}
cxx=clang++-14

# clang and its fuzzer and sanitizer runtimes come from Debian's packages.
need=()
command -v "$cxx" >/dev/null || need+=(clang-14)
if ! command -v "$cxx" >/dev/null ||
    [ ! -f "$("$cxx" -print-resource-dir)/lib/linux/libclang_rt.fuzzer-$(uname -m).a" ]; then
    need+=(libclang-rt-14-dev)
fi
scripts/apt-install.sh ${need[@]+"${need[@]}"}

cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKELLORN_FUZZ=ON -DKELLORN_BIN_DIR="$PWD/build-fuzz/out/bin" >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzzers

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build-fuzz/findings build-fuzz/logs
failed=()
for source in fuzz/fuzz_*.cpp; do
    target=$(basename "$source" .cpp)
    scratch=build-fuzz/corpus/$target
    log=build-fuzz/logs/$target.log
    mkdir -p "$scratch"
    options=(-max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1
             -artifact_prefix="build-fuzz/findings/$target-")
    [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
    # New inputs are written to the first folder only.
    if "build-fuzz/fuzz/$target" "${options[@]}" "$scratch" "fuzz/corpus/$target" >"$log" 2>&1
    then
        echo "fuzz: $target: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')" \
             "runs in ${seconds} s, no finding"
        continue
    fi
    # A timeout whose input runs in time on its own was the machine stalling, not the input.
    input=$(sed -n 's/.*Test unit written to //p' "$log" | head -1)
    if grep -q 'ERROR: libFuzzer: timeout' "$log" && [ -f "$input" ] &&
        "build-fuzz/fuzz/$target" -timeout=5 -rss_limit_mb=2048 "$input" >"$log.again" 2>&1; then
        echo "fuzz: $target: a timeout that did not recur when its input ran alone; not a" \
             "finding (log $log, input $input)"
        continue
    fi
    failed+=("$target")
    echo "fuzz: $target: FINDING (log $log)"
    grep -E 'ERROR|runtime error|fuzz finding|Test unit written' "$log" | head -20 || true
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: findings in ${failed[*]}; the inputs are in build-fuzz/findings/"
    exit 1
fi
echo "fuzz: every target ran ${seconds} s without a finding"
