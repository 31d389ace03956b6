#!/bin/sh
# Reproducible packages: two clean clones of the same commit, in two
# folders (one on a tmpfs where there is one, whose directories list their
# files in another order), built one after the other with no environment
# variable set, give byte-identical .deb, zip, exe, web page and checksum
# files (the web build's toolchain file sets what emcc needs itself). A
# source tree without git builds too and stamps the fixed time named in the
# README; SOURCE_DATE_EPOCH, where set, wins over the commit's time.
#
#   reproduzierbar.sh   (from anywhere inside the repository)
set -eu
wurzel=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
zweit=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$tmp" "$zweit"' EXIT
unset SOURCE_DATE_EPOCH

bauen() {  # SOURCE_FOLDER [win]: the .deb in build; with win the zip in build-win32 and the page in build-web
  cmake -S "$1" -B "$1/build" -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$1/build" >/dev/null
  (cd "$1/build" && cpack -G DEB >/dev/null)
  if [ -n "${2:-}" ]; then
    cmake -S "$1" -B "$1/build-win32" --toolchain "$1/cmake/toolchain/mingw-w64-i686.cmake" \
      -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$1/build-win32" --target package >/dev/null
    cmake -S "$1" -B "$1/build-web" --toolchain "$1/cmake/toolchain/emscripten.cmake" \
      -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$1/build-web" --target package >/dev/null
  fi
}

# The time of the files in a .deb, as seconds since 1970.
zeit() {
  dpkg-deb --fsys-tarfile "$1" | tar -tv --full-time | head -n 1 |
    awk '{ print $4 " " $5 }' | xargs -I{} date -u -d "{} UTC" +%s
}

fehler=0
git clone -q "$wurzel" "$tmp/a"
git clone -q "$wurzel" "$zweit/b"
bauen "$tmp/a" win
sleep 2  # a time taken from the clock would show now
bauen "$zweit/b" win
for datei in build/tastwerk_*.deb build/tastwerk_*.deb.sha256 \
             build-win32/tastwerk-*-win32.zip build-win32/tastwerk-*-win32.zip.sha256 \
             build-win32/tastwerk.exe \
             build-web/tastwerk-*.html build-web/tastwerk-*.html.sha256; do
  a=$(echo "$tmp"/a/$datei)
  b=$(echo "$zweit"/b/$datei)
  if cmp "$a" "$b"; then
    echo "same bytes: $datei"
  else
    echo "reproduzierbar: $datei differs between the two builds" >&2
    fehler=1
  fi
done

commit=$(git -C "$tmp/a" log -1 --format=%ct)
if [ "$(zeit "$tmp"/a/build/tastwerk_*.deb)" != "$commit" ]; then
  echo "reproduzierbar: the .deb's time is not the commit's ($commit)" >&2
  fehler=1
fi

mkdir "$tmp/ohne-git"
git -C "$wurzel" archive HEAD | tar -x -C "$tmp/ohne-git"
bauen "$tmp/ohne-git"
if [ "$(zeit "$tmp"/ohne-git/build/tastwerk_*.deb)" != 1797206400 ]; then
  echo "reproduzierbar: without git the .deb's time is not 1797206400" >&2
  fehler=1
fi

(cd "$tmp/a/build" && rm -f tastwerk_*.deb && SOURCE_DATE_EPOCH=1700000000 cpack -G DEB >/dev/null)
if [ "$(zeit "$tmp"/a/build/tastwerk_*.deb)" != 1700000000 ]; then
  echo "reproduzierbar: SOURCE_DATE_EPOCH did not win over the commit's time" >&2
  fehler=1
fi

if [ $fehler = 0 ]; then
  echo "reproduzierbar: 0 failure(s)"
fi
exit $fehler
