#!/bin/bash
# Builds the Windows programs, masterserver.exe and launcher.exe, with
# mingw-w64 into build-win/ at the top of the work tree.
#
# Usage: scripts/build-windows.sh [--tests] [CMAKE_ARGS...]
#   --tests      also build the test suites (MORVANE_TESTS=ON), against the
#                cross-built GoogleTest; ctest then runs them under Wine
#   CMAKE_ARGS   passed on to cmake's configure step, e.g. -DMORVANE_LAUNCHER=OFF
#
# Environment:
#   MORVANE_TESTS=ON     same as --tests
#   MORVANE_BUILD_WIN    build folder (default: build-win in the work tree)
#   MORVANE_CACHE, MORVANE_JOBS: see scripts/build-wx-msw.sh
#
# The first run builds wxWidgets for Windows into the cache (some 15 minutes
# on two cores); later runs reuse it.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${MORVANE_BUILD_WIN:-$top/build-win}
tests=${MORVANE_TESTS:-OFF}
cmake_args=()
for arg in "$@"; do
    case "$arg" in
        --tests) tests=ON ;;
        -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) cmake_args+=("$arg") ;;
    esac
done
jobs=${MORVANE_JOBS:-$(nproc)}
[ "$jobs" -gt 2 ] && [ -z "${MORVANE_JOBS:-}" ] && jobs=2

prefix=$("$top/scripts/build-wx-msw.sh" --print-dir)
[ -x "$prefix/bin/wx-config" ] || { echo "build-windows: no wx-config in $prefix" >&2; exit 1; }

config=(
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake"
    -DCMAKE_BUILD_TYPE=Release
    # The cache folder as a further find root: FindwxWidgets turns wx-config's
    # -l flags into library paths with find_library, which the toolchain
    # otherwise keeps inside the mingw sysroot.
    -DCMAKE_FIND_ROOT_PATH="$prefix"
    # FindwxWidgets asks wx-config when cross-compiling; this one is the
    # cache's, which answers for the static unicode Windows build.
    -DwxWidgets_CONFIG_EXECUTABLE="$prefix/bin/wx-config"
    -DwxWidgets_ROOT_DIR="$prefix"
    -DMORVANE_TESTS="$tests"
)
if [ "$tests" = ON ]; then
    # GTest_DIR reaches the config package even though the toolchain keeps
    # package searches inside the mingw sysroot; ctest runs the programs
    # through Wine.
    config+=(
        -DGTest_DIR="$prefix/lib/cmake/GTest"
        -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v wine || echo wine)"
    )
fi

echo "build-windows: configuring $build" >&2
cmake -S "$top" -B "$build" "${config[@]}" "${cmake_args[@]}"
echo "build-windows: building with $jobs jobs" >&2
cmake --build "$build" -j "$jobs"

launcher=ON
grep -q '^MORVANE_LAUNCHER:BOOL=OFF' "$build/CMakeCache.txt" && launcher=OFF
status=0
for exe in masterserver launcher; do
    [ "$exe" = launcher ] && [ "$launcher" = OFF ] && { echo "launcher.exe: not built (MORVANE_LAUNCHER=OFF)"; continue; }
    path=$(find "$build" -name "$exe.exe" -type f -not -path '*/CMakeFiles/*' | head -n 1)
    if [ -n "$path" ]; then
        echo "$exe.exe: $path"
    else
        echo "build-windows: ERROR: $exe.exe was not built" >&2
        status=1
    fi
done
exit $status
