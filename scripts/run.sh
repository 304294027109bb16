#!/usr/bin/env bash
# The main command: installs what is missing, builds, and starts Zefo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec build/bin/zefo "$@"
