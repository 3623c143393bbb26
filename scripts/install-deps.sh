#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Does nothing when every package is already present. Runs as root or through sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-5compat-dev
  libqt6sql6-sqlite libqt6sql6-odbc
  unixodbc unixodbc-dev odbcinst tdsodbc libsqliteodbc libsqlite3-dev
  postgresql odbc-postgresql
  libchm-dev fp-utils
  libxlsxwriter-dev libzip-dev libzint-dev
  # Test-only: outside readers of what the product writes (workbooks, bar codes on labels).
  python3-openpyxl libzbar-dev
  libgtest-dev libbenchmark-dev
  clang libclang-rt-dev
  fonts-wqy-zenhei
  qt6-translations-l10n
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
