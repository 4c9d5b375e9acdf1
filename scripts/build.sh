#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh [normal|sanitize]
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
    *)
        echo "usage: scripts/build.sh [normal|sanitize]" >&2
        exit 2
        ;;
esac
