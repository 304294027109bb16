#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent and non-interactive; uses sudo when not run as root.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlite3-dev
  libreoffice-calc-nogui libreoffice-writer-nogui libreoffice-dev libreoffice-dev-common
  fonts-dejavu-core
  xvfb xauth x11-utils imagemagick openbox xdotool
  python3-networkx
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

# Zefo's About box starts the system information program named in its small
# registry file (platform/registry). Register one if it is installed; none is
# installed here, and without one the About box says it is unavailable.
REGISTRY=/etc/xdg/Zefo/registry.ini
for tool in hardinfo2 hardinfo kinfocenter; do
  path=$(command -v "$tool" 2>/dev/null || true)
  [ -n "$path" ] || continue
  entry="SOFTWARE\\Microsoft\\Shared%20Tools\\MSINFO\\PATH=$path"
  if ! grep -qxF "$entry" "$REGISTRY" 2>/dev/null; then
    $SUDO mkdir -p "$(dirname "$REGISTRY")"
    printf '[HKEY_LOCAL_MACHINE]\n%s\n' "$entry" | $SUDO tee "$REGISTRY" >/dev/null
  fi
  break
done
