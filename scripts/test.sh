#!/usr/bin/env bash
# Builds and runs every test, in the normal build and in the sanitizer build, the engine's thread
# tests in a ThreadSanitizer build, then fuzzes every fuzz target for FUZZ_SECONDS each (60 by
# default; 0 skips the fuzz run).
set -euo pipefail
cd "$(dirname "$0")/.."
# flex and bison too: the benchmark is built with the tests (never run), so that it keeps compiling.
scripts/setup.sh --bench
jobs=${JOBS:-$(nproc)}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for kind in normal sanitize; do
    echo "== $kind build"
    scripts/build.sh "$kind"
    dir=build
    [ "$kind" = sanitize ] && dir=build-sanitize
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs"
done
# The engine's thread tests once more, under ThreadSanitizer: a race fails them even when the
# run happens to go well.
echo "== tsan build (thread tests)"
scripts/build.sh tsan
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure --no-tests=error \
    -j "$jobs" -R '^Threads\.'
seconds=${FUZZ_SECONDS:-60}
if [ "$seconds" -gt 0 ]; then
    echo "== fuzz"
    JOBS="$jobs" scripts/fuzz.sh "$seconds"
fi
