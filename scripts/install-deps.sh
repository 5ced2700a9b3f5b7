#!/bin/bash
# Installs every Debian package that building, running and testing the
# project needs. Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
    # build
    build-essential cmake ninja-build pkg-config
    # launcher
    libwxgtk3.2-dev
    # tests: toolkit under a virtual screen, accessibility, screenshots
    googletest libgtest-dev xvfb xauth x11-utils imagemagick
    python3 python3-pyatspi python3-xlib at-spi2-core libatk-adaptor dbus dbus-x11
    # master server tests
    curl lighttpd clang libclang-rt-14-dev valgrind
    # Windows builds and Wine; dpkg-dev, xz-utils and bzip2 unpack the
    # toolkit's and the image libraries' Debian sources (build-wx-msw.sh)
    g++-mingw-w64-x86-64 libz-mingw-w64-dev wine64 wine dpkg-dev xz-utils bzip2
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi
