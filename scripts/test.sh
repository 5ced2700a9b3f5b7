#!/bin/bash
# Installs what is missing, builds everything (the Linux programs with
# sanitizers, the Windows programs with mingw-w64) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

bash scripts/install-deps.sh

# The Windows programs and test suite, run under Wine by the Linux tests,
# are built after the quick checks below.
windows_dir=""
if [ -f scripts/build-windows.sh ]; then
    windows_dir="$root/build-win"
fi

test_config=(-DCMAKE_BUILD_TYPE=Debug -DMORVANE_SANITIZE=ON -DMORVANE_WERROR=ON
             -DMORVANE_WINDOWS_BUILD_DIR="$windows_dir")

# Ninja takes the tree as well as Make does: a dry run of the default
# configuration and of the test configuration finds, for one, two rules
# that make the same file.
for config in default test; do
    args=()
    [ "$config" = test ] && args=("${test_config[@]}")
    cmake -S . -B "build-ninja-$config" -G Ninja "${args[@]}" >/dev/null
    ninja -C "build-ninja-$config" -n >/dev/null
done

if [ -n "$windows_dir" ]; then
    bash scripts/build-windows.sh --tests
fi

cmake -S . -B build-test "${test_config[@]}"
cmake --build build-test -j"$jobs"

source scripts/xvfb.sh
start_virtual_screen
ctest --test-dir build-test --output-on-failure "$@"
