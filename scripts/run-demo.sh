#!/bin/bash
# Installs what is missing, builds the launcher and opens it in the demo game
# folder, whose game program is a stand-in that records the command line it
# is given in morvane-args.txt beside it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target launcher morvane_standin

rm -rf build/demo
cp -r demo build/demo
mkdir -p build/demo/bin
cp build/launcher/tests/standin/morvane_standin build/demo/bin/morvane.exe

if [ -z "${DISPLAY:-}" ]; then
    echo "No display: set DISPLAY (or run in a desktop session) to see the launcher." >&2
    exit 1
fi
echo "Each press of Launch adds the game program's arguments to $PWD/build/demo/morvane-args.txt"
cd build/demo
exec ../launcher/launcher
