#!/bin/bash
# Builds wxWidgets 3.2 for 64-bit Windows (mingw-w64, static, unicode), the
# image libraries it reads through (libpng, libjpeg-turbo, libtiff) and
# GoogleTest, once, into a cache folder outside the work tree. A later run
# finds the finished folder and reuses it without building or downloading.
#
# Inputs, all from Debian: the source packages wxwidgets3.2, libpng1.6,
# libjpeg-turbo and tiff (apt-get source, through an apt setup of this
# script's own that leaves the system's untouched), zlib from
# libz-mingw-w64-dev, GoogleTest from /usr/src/googletest (googletest) and
# the compilers from g++-mingw-w64-x86-64.
#
# Usage: scripts/build-wx-msw.sh [--print-dir]
#   Progress goes to stderr. With --print-dir the cache folder is the only
#   thing written to stdout, for scripts: prefix="$(build-wx-msw.sh --print-dir)"
#
# Environment:
#   MORVANE_CACHE   cache root (default: ~/.cache/morvane)
#   MORVANE_JOBS    parallel build jobs (default: nproc, at most 2)
#
# The folder is named wx-<version>-msw-<hash>; the hash covers the source
# package versions, the configure flags, the compilers and this recipe's
# revision. In it: bin/wx-config (use it as wxWidgets_CONFIG_EXECUTABLE),
# include/, lib/ (all static, GoogleTest's CMake package in lib/cmake/GTest),
# key.txt (what the hash was made of), build-seconds.txt and build.log.gz.
set -euo pipefail

print_dir=0
for arg in "$@"; do
    case "$arg" in
        --print-dir) print_dir=1 ;;
        -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) echo "build-wx-msw: unknown argument: $arg" >&2; exit 2 ;;
    esac
done

say() { echo "build-wx-msw: $*" >&2; }
die() { echo "build-wx-msw: ERROR: $*" >&2; exit 1; }
trap 'echo "build-wx-msw: ERROR: command failed at line $LINENO" >&2' ERR

# Bump when the way the cache is built changes, so old folders are not reused.
RECIPE=2
TARGET=x86_64-w64-mingw32
# The posix thread model, like cmake/mingw-w64-x86_64.cmake: the libraries and
# the programs that link them must agree on it.
CC_BIN=$TARGET-gcc-posix
CXX_BIN=$TARGET-g++-posix
SYSROOT=/usr/$TARGET

WX_FLAGS=(
    --with-msw --disable-shared --enable-unicode
    --with-zlib=sys --with-libpng=sys --with-libjpeg=sys --with-libtiff=sys
    --without-expat --with-regex=builtin --without-opengl
    --disable-webview --disable-mediactrl --disable-stc --disable-richtext
    --disable-propgrid --disable-ribbon --disable-debugreport
    --disable-webrequest --disable-html --disable-htmlhelp --disable-xrc
    --disable-aui
    --without-liblzma --without-libmspack --without-libcurl
    --enable-pch
)
PNG_FLAGS=(--disable-shared --enable-static)
JPEG_FLAGS=(-DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF
            -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF)
TIFF_FLAGS=(-DBUILD_SHARED_LIBS=OFF -Djpeg=ON -Dzlib=ON -Dold-jpeg=OFF
            -Djpeg12=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Djbig=OFF
            -Dlerc=OFF -Dlibdeflate=OFF -Dcxx=OFF -Dtiff-opengl=OFF -Dsphinx=OFF
            -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF)
GTEST_FLAGS=(-DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON)
SOURCES=(wxwidgets3.2 libpng1.6 libjpeg-turbo tiff)

# --- tools -----------------------------------------------------------------
for tool in "$CC_BIN" "$CXX_BIN" "$TARGET-windres" "$TARGET-ar" cmake make \
            apt-get dpkg-source sha256sum flock; do
    command -v "$tool" >/dev/null || die "'$tool' is missing; run scripts/install-deps.sh"
done
[ -f "$SYSROOT/lib/libz.a" ] || die "$SYSROOT/lib/libz.a is missing (libz-mingw-w64-dev); run scripts/install-deps.sh"
[ -f /usr/src/googletest/CMakeLists.txt ] || die "/usr/src/googletest is missing (googletest); run scripts/install-deps.sh"

jobs=${MORVANE_JOBS:-$(nproc)}
[ "$jobs" -gt 2 ] && [ -z "${MORVANE_JOBS:-}" ] && jobs=2

root=${MORVANE_CACHE:-$HOME/.cache/morvane}
mkdir -p "$root"
root=$(cd "$root" && pwd)

# One build at a time per cache root; a second caller waits and then reuses.
exec 9>"$root/.lock"
if ! flock -n 9; then
    say "another build holds $root/.lock; waiting for it"
    flock 9
fi

# --- our own apt setup: deb-src of the main archive only -------------------
# The main archive (not the security one) is asked, as the newest security
# versions are not always fetchable as source. Its address and suite are
# taken from the system's apt configuration, which is only read.
aptdir=$root/apt
apt_opts=(
    -c "$aptdir/apt.conf"
    -o "Dir::Etc::SourceList=$aptdir/sources.list"
    -o "Dir::Etc::SourceParts=$aptdir/sources.list.d"
    -o "Dir::State::Lists=$aptdir/lists"
    -o "Dir::Cache=$aptdir/cache"
    -o "APT::Get::Only-Source=true"
    -o "Acquire::Languages=none"
)
[ "$(id -u)" = 0 ] && apt_opts+=(-o "APT::Sandbox::User=root")

setup_apt() {
    local codename uri keyring line
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$codename" ] || die "cannot tell the Debian release from /etc/os-release"
    uri=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(LABEL)' 2>/dev/null \
          | awk -v c="$codename" '$2 == c && $3 == "Debian" { print $1; exit }')
    [ -n "$uri" ] || die "no '$codename' main archive in the system's apt sources"
    mkdir -p "$aptdir/sources.list.d" "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    line="deb-src ${uri} ${codename} main"
    [ -f "$keyring" ] && line="deb-src [signed-by=$keyring] ${uri} ${codename} main"
    echo "$line" >"$aptdir/sources.list"
    # The system's update hooks (caches of other tools) have no business here.
    printf '#clear APT::Update::Post-Invoke;\n#clear APT::Update::Post-Invoke-Success;\n' \
        >"$aptdir/apt.conf"
}

apt_update() {
    say "reading the source index of the main archive into $aptdir"
    apt-get "${apt_opts[@]}" -q update >"$aptdir/update.log" 2>&1 \
        || { cat "$aptdir/update.log" >&2; die "apt-get update (own source list) failed"; }
}

# Highest version of a source package in our index.
src_version() {
    apt-cache "${apt_opts[@]}" showsrc "$1" 2>/dev/null \
        | awk '/^Version:/ { print $2 }' \
        | sort -V | tail -n 1  # dpkg order matches sort -V for these versions
}

declare -A ver
read_versions() {
    local p
    for p in "${SOURCES[@]}"; do
        ver[$p]=$(src_version "$p")
        [ -n "${ver[$p]}" ] || return 1
    done
}

# --- cache key -------------------------------------------------------------
pkgver() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo none; }
key_text() {
    local p
    echo "recipe $RECIPE"
    echo "target $TARGET"
    for p in "${SOURCES[@]}"; do echo "source $p ${ver[$p]}"; done
    echo "compiler $CXX_BIN $("$CXX_BIN" -dumpfullversion) g++-mingw-w64-x86-64-posix $(pkgver g++-mingw-w64-x86-64-posix)"
    echo "runtime mingw-w64-x86-64-dev $(pkgver mingw-w64-x86-64-dev) binutils $(pkgver binutils-mingw-w64-x86-64)"
    echo "zlib libz-mingw-w64-dev $(pkgver libz-mingw-w64-dev)"
    echo "googletest $(pkgver googletest)"
    echo "wx-flags ${WX_FLAGS[*]}"
    echo "png-flags ${PNG_FLAGS[*]}"
    echo "jpeg-flags ${JPEG_FLAGS[*]}"
    echo "tiff-flags ${TIFF_FLAGS[*]}"
    echo "gtest-flags ${GTEST_FLAGS[*]}"
}
compute_dest() {
    local hash wxver
    key=$(key_text)
    hash=$(printf '%s\n' "$key" | sha256sum | cut -c1-12)
    wxver=${ver[wxwidgets3.2]%%+*}
    wxver=${wxver%%-*}
    dest=$root/wx-$wxver-msw-$hash
}

finish() {
    say "cache: $dest"
    say "  wx-config: $dest/bin/wx-config"
    say "  GoogleTest: $dest/lib/cmake/GTest"
    [ "$print_dir" = 1 ] && echo "$dest"
    exit 0
}

# The index kept from an earlier run answers without the network; on a miss
# it is read anew, so that a build always takes what the archive holds now.
setup_apt
if read_versions; then
    compute_dest
    if [ -f "$dest/.complete" ]; then
        say "reusing the cached build"
        finish
    fi
fi
apt_update
read_versions || die "a source package is missing from the main archive's index: see $aptdir/update.log"
compute_dest
if [ -f "$dest/.complete" ]; then
    say "reusing the cached build"
    finish
fi

# --- build -----------------------------------------------------------------
start=$(date +%s)
rm -rf "$dest"
# Leftovers of builds that failed or were stopped.
rm -rf "$root"/work.*
work=$(mktemp -d "$root/work.XXXXXX")
cd "$work"  # nothing a step leaves behind lands in the caller's folder
log=$work/build.log
say "building into $dest (jobs: $jobs; log: $log)"

step() {  # step NAME COMMAND...: runs a command with its output in the log
    local name=$1; shift
    say "  $name"
    echo "=== $name: $*" >>"$log"
    if ! "$@" >>"$log" 2>&1; then
        echo "------ last lines of $log" >&2
        tail -n 40 "$log" >&2
        die "step '$name' failed; the whole log is $log"
    fi
}

cat >"$work/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $CC_BIN)
set(CMAKE_CXX_COMPILER $CXX_BIN)
set(CMAKE_RC_COMPILER $TARGET-windres)
set(CMAKE_FIND_ROOT_PATH $SYSROOT $dest)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
cmake_common=(
    -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake"
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$dest"
)
autoconf_env=(
    CC="$CC_BIN" CXX="$CXX_BIN"
    CPPFLAGS="-I$dest/include" LDFLAGS="-L$dest/lib"
)

fetch() {
    local p
    mkdir -p "$work/src"
    for p in "${SOURCES[@]}"; do
        (cd "$work/src" && apt-get "${apt_opts[@]}" -q source "$p=${ver[$p]}") || return 1
    done
}
step "fetch sources (${SOURCES[*]})" fetch
srcdir() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -n 1; }
wx_src=$(srcdir wxwidgets3.2)
png_src=$(srcdir libpng1.6)
jpeg_src=$(srcdir libjpeg-turbo)
tiff_src=$(srcdir tiff)

mkdir -p "$dest"
printf '%s\n' "$key" >"$dest/key.txt"

step "libpng ${ver[libpng1.6]}: configure" \
    bash -c 'cd "$1" && shift && ./configure "$@"' _ "$png_src" \
    --host=$TARGET --prefix="$dest" "${PNG_FLAGS[@]}" "${autoconf_env[@]}"
step "libpng: build and install" make -C "$png_src" -j"$jobs" install

step "libjpeg-turbo ${ver[libjpeg-turbo]}: configure" \
    cmake -S "$jpeg_src" -B "$work/jpeg" "${cmake_common[@]}" "${JPEG_FLAGS[@]}"
step "libjpeg-turbo: build and install" cmake --build "$work/jpeg" -j "$jobs" --target install

step "libtiff ${ver[tiff]}: configure" \
    cmake -S "$tiff_src" -B "$work/tiff" "${cmake_common[@]}" "${TIFF_FLAGS[@]}" \
    -DJPEG_INCLUDE_DIR="$dest/include" -DJPEG_LIBRARY="$dest/lib/libjpeg.a" \
    -DZLIB_INCLUDE_DIR="$SYSROOT/include" -DZLIB_LIBRARY="$SYSROOT/lib/libz.a"
step "libtiff: build and install" cmake --build "$work/tiff" -j "$jobs" --target install

mkdir -p "$work/wx"
step "wxWidgets ${ver[wxwidgets3.2]}: configure" \
    bash -c 'cd "$1" && shift && "$@"' _ "$work/wx" \
    "$wx_src/configure" --host=$TARGET --build="$(gcc -dumpmachine 2>/dev/null || uname -m)" \
    --prefix="$dest" "${WX_FLAGS[@]}" "${autoconf_env[@]}"
step "wxWidgets: build" make -C "$work/wx" -j"$jobs"
step "wxWidgets: install" make -C "$work/wx" install

# wx-config names the system image libraries as "-ljpeg -ltiff"; static
# linking needs libtiff before the libjpeg it calls.
fix_link_order() {
    local cfg
    for cfg in "$dest"/lib/wx/config/*; do
        sed -i -E '/^ldlibs_(base|core)=/ s/-ljpeg( +)-ltiff/-ltiff\1-ljpeg/' "$cfg"
    done
    "$dest/bin/wx-config" --libs core,base | grep -q -- '-ltiff -ljpeg'
}
step "wx-config: libtiff before libjpeg" fix_link_order

step "GoogleTest $(pkgver googletest): configure" \
    cmake -S /usr/src/googletest -B "$work/gtest" "${cmake_common[@]}" "${GTEST_FLAGS[@]}"
step "GoogleTest: build and install" cmake --build "$work/gtest" -j "$jobs" --target install

# A quick proof that the result links: a program through wx-config that
# reads TIFF (which calls into libjpeg) without the JPEG handler.
cat >"$work/check.cpp" <<'EOF'
#include <wx/image.h>
#include <wx/init.h>
int main(int argc, char **argv)
{
    wxInitializer init(argc, argv);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxTIFFHandler);
    wxImage image;
    return init.IsOk() && !image.LoadFile("missing.tif") ? 0 : 1;
}
EOF
# shellcheck disable=SC2046
step "check: link a program against the result" \
    "$CXX_BIN" -static -o "$work/check.exe" "$work/check.cpp" \
    $("$dest/bin/wx-config" --cxxflags) $("$dest/bin/wx-config" --libs core,base)

secs=$(( $(date +%s) - start ))
echo "$secs" >"$dest/build-seconds.txt"
gzip -c "$log" >"$dest/build.log.gz"
touch "$dest/.complete"
cd "$root"
rm -rf "$work"
say "built in $((secs / 60)) min $((secs % 60)) s"
finish
