#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh [normal|sanitize|tsan]
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-normal}
jobs=${JOBS:-$(nproc)}
case "$kind" in
    normal)
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
        cmake --build build -j "$jobs"
        ;;
    sanitize)
        cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELLORN_SANITIZE=ON \
              -DKELLORN_BIN_DIR="$PWD/build-sanitize/out/bin" >/dev/null
        cmake --build build-sanitize -j "$jobs"
        ;;
    tsan)
        # ThreadSanitizer, for the engine's thread tests only: just their target is built.
        cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELLORN_TSAN=ON \
              -DKELLORN_BIN_DIR="$PWD/build-tsan/out/bin" >/dev/null
        cmake --build build-tsan -j "$jobs" -t varnex_thread_tests
        ;;
    *)
        echo "usage: scripts/build.sh [normal|sanitize|tsan]" >&2
        exit 2
        ;;
esac
