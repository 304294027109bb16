#!/usr/bin/env bash
# Configures and builds into build/ (programs in build/bin, data in build/bin/data).
set -euo pipefail
cd "$(dirname "$0")/.."
extra=()
[ "${CI:-}" = "true" ] && extra+=(-DZEFO_WERROR=ON)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" "$@" >/dev/null
cmake --build build -j "$(nproc)"
