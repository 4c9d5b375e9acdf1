#!/usr/bin/env bash
# Installs the named Debian packages (as root, or through sudo): scripts/apt-install.sh pkg...
set -euo pipefail
[ $# -gt 0 ] || exit 0
echo "Installing: $*"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# A fresh machine may have no package lists, or stale ones.
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "$@"
