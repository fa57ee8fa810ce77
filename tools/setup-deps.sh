#!/usr/bin/env bash
# Cross-builds the libraries Debian ships no MinGW build of (expat with UTF-16
# characters, TinyXML, OpenSSL's libcrypto) from Debian's own source packages,
# for both targets, into a cache outside the checkout. A finished build is
# keyed by package version and target and reused as it is.
set -euo pipefail

cache=${TAVIK_DEPS_CACHE:-$HOME/.cache/tavik-deps}
jobs=${TAVIK_JOBS:-$(nproc)}
triples=(x86_64-w64-mingw32 i686-w64-mingw32)
mkdir -p "$cache/src"

ensure_deb_src() {
  if apt-cache showsrc expat 2>/dev/null | grep -q '^Version:'; then return; fi
  # Source entries mirror the machine's own binary entries, so no host is named here.
  local out=/etc/apt/sources.list.d/tavik-deb-src.sources
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$out"
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > /etc/apt/sources.list.d/tavik-deb-src.list
  fi
  apt-get update -qq
}

# Versions of source package $1, newest first.
src_versions() {
  apt-cache showsrc "$1" | awk '/^Version:/{print $2}' | sort -rV | uniq
}

# Unpacks the newest version of package $1 that can be fetched into
# $cache/src and prints "version folder". A version whose files the archive
# no longer serves is skipped.
fetch_source() {
  local pkg=$1 ver dir
  for ver in $(src_versions "$pkg"); do
    dir="$cache/src/$pkg-$ver"
    if [ ! -f "$dir/.unpacked" ]; then
      rm -rf "$dir" && mkdir -p "$dir"
      if ! (cd "$dir" && apt-get source -qq "$pkg=$ver" >/dev/null 2>&1); then
        rm -rf "$dir"
        continue
      fi
      touch "$dir/.unpacked"
    fi
    echo "$ver $(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
    return
  done
  echo "setup-deps: no source of $pkg could be fetched" >&2
  exit 1
}

build_expat() {
  local triple=$1 ver=$2 srcdir=$3 out=$4 work
  work=$(mktemp -d)
  cp -a "$srcdir/." "$work/"
  local top=$work
  [ -f "$work/expat/configure.ac" ] && top=$work/expat
  ( cd "$top"
    autoreconf -fi >/dev/null 2>&1
    ./configure -q --host="$triple" --prefix="$out" --disable-shared --enable-static \
      --without-docbook --without-examples --without-tests --without-xmlwf \
      CPPFLAGS="-DXML_UNICODE -DXML_UNICODE_WCHAR_T" CFLAGS="-O2" >/dev/null
    make -s -j"$jobs" -C lib >/dev/null
    make -s -C lib install >/dev/null
    mkdir -p "$out/include"
    cp lib/expat.h lib/expat_external.h "$out/include/" )
  rm -rf "$work"
}

build_tinyxml() {
  local triple=$1 ver=$2 srcdir=$3 out=$4 work
  work=$(mktemp -d)
  cp -a "$srcdir/." "$work/"
  ( cd "$work"
    mkdir -p "$out/include" "$out/lib"
    for f in tinyxml tinystr tinyxmlerror tinyxmlparser; do
      "$triple-g++-posix" -O2 -c "$f.cpp" -o "$f.o"
    done
    "$triple-ar" rcs "$out/lib/libtinyxml.a" tinyxml.o tinystr.o tinyxmlerror.o tinyxmlparser.o
    cp tinyxml.h tinystr.h "$out/include/" )
  rm -rf "$work"
}

build_openssl() {
  local triple=$1 ver=$2 srcdir=$3 out=$4 work target
  case $triple in
    x86_64-*) target=mingw64 ;;
    # The 32-bit assembler modules need relocations binutils cannot represent
    # for PE: build the C implementations there.
    i686-*) target="mingw no-asm" ;;
  esac
  work=$(mktemp -d)
  cp -a "$srcdir/." "$work/"
  ( cd "$work"
    ./Configure $target --cross-compile-prefix="$triple-" no-shared no-tests \
      no-dso no-engine no-async no-module no-legacy -O2 >/dev/null
    make -s -j"$jobs" build_generated >/dev/null
    make -s -j"$jobs" libcrypto.a >/dev/null
    mkdir -p "$out/include/openssl" "$out/lib"
    cp include/openssl/*.h "$out/include/openssl/"
    cp libcrypto.a "$out/lib/" )
  rm -rf "$work"
}

ensure_deb_src
for pkg in expat tinyxml openssl; do
  read -r ver srcdir < <(fetch_source "$pkg")
  [ -n "${ver:-}" ] || exit 1
  for triple in "${triples[@]}"; do
    out="$cache/$triple/$pkg-$ver"
    if [ ! -f "$out/.done" ]; then
      echo "setup-deps: building $pkg $ver for $triple"
      rm -rf "$out"
      mkdir -p "$cache/$triple"
      log="$cache/$triple/$pkg-$ver.log"
      # A plain statement, not a condition: inside a condition bash ignores
      # errexit and a failed step would pass unnoticed.
      set +e
      ("build_$pkg" "$triple" "$ver" "$srcdir" "$out") > "$log" 2>&1
      rc=$?
      set -e
      if [ "$rc" -ne 0 ]; then
        tail -n 40 "$log" >&2
        echo "setup-deps: building $pkg for $triple failed (log: $log)" >&2
        exit 1
      fi
      touch "$out/.done"
    fi
    ln -sfn "$pkg-$ver" "$cache/$triple/$pkg"
  done
done
echo "setup-deps: libraries ready in $cache"
