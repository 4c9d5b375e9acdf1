#!/usr/bin/env bash
# Sets up, builds and starts the calculator on the loaded grammar.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh normal
if [ -x bin/sumloaded ]; then
    exec bin/sumloaded
fi
# Until the calculator is there, say what was built.
echo "Programs built in bin/:"
if [ -d bin ] && [ -n "$(ls -A bin)" ]; then
    ls bin
else
    echo "(none yet)"
fi
