#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the application need.
# Does nothing when they are all present, so `make run` and `make test` may call it every time.
set -euo pipefail

PKGS=(
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n
  libxlsxwriter-dev libfreexl-dev libminizip-dev libzint-dev libsodium-dev mdbtools-dev
  libgtest-dev libbenchmark-dev libsqlite3-dev libpq-dev sqlite3
  fonts-noto-cjk fonts-wqy-zenhei
  xvfb xauth poppler-utils zbar-tools postgresql cups printer-driver-cups-pdf
  cmake ninja-build pkg-config g++ ccache clang-format
  dpkg-dev file lintian debootstrap desktop-file-utils appstream
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "bootstrap: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
