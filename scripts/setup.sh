#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Skips what is already installed; runs apt-get update only when something is missing.
set -euo pipefail

PACKAGES=(
    g++ cmake ninja-build pkg-config python3
    libgtest-dev libbenchmark-dev
    zlib1g-dev libdeflate-dev libsdl1.2-compat-dev libopenmpt-dev libmpg123-dev
    qt6-base-dev
    fonts-dejavu-core xvfb xauth xdotool imagemagick
    clang libclang-rt-14-dev
    desktop-file-utils appstream dpkg-dev file
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
