#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test the toolkit, and nothing else:
# scripts/setup.sh [--bench]   (--bench adds flex and bison, which the benchmark's peer needs)
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v ninja >/dev/null || need+=(ninja-build)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
if [ "${1:-}" = "--bench" ]; then
    command -v flex >/dev/null || need+=(flex)
    command -v bison >/dev/null || need+=(bison)
fi

scripts/apt-install.sh ${need[@]+"${need[@]}"}
