#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build, test and run Kelvarnost.
set -euo pipefail
packages=(
  g++ clang clang-tidy clang-format cmake make git pkg-config
  googletest libgtest-dev libgmock-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  unixodbc unixodbc-dev odbcinst
  python3-pyodbc python3-dbfread libdbd-odbc-perl php-cli php-odbc
  xvfb xauth xdotool imagemagick fonts-dejavu-core fonts-dejavu-extra
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64
  libclang-rt-14-dev
  locales
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
