#!/usr/bin/env bash
# Sets up, builds and starts the calculator on the loaded grammar.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh normal
exec bin/sumloaded
