#!/bin/sh
# The 32-bit Windows program, really run. This machine's kernel runs no
# 32-bit code, so wine's 32-bit loader runs under qemu's user-mode emulation
# (about a minute per start), in a wine prefix made by wine64.
#
#   wine32.sh einrichten      installs what is missing (apt-get), so that
#                             pruefen can then run beside other work
#   wine32.sh pruefen BUILD   installs what is missing, makes the prefix
#                             BUILD/wine32 and runs the sample of cases on
#                             BUILD/tastwerk_ohne_pause.exe (with the web
#                             address BUILD was configured with)
#   wine32.sh lauf PREFIX EXE [ARG...]
#                             runs EXE in PREFIX, standard streams passed on
set -eu
hier=$(cd "$(dirname "$0")" && pwd)
wine32_dlls=/usr/lib/i386-linux-gnu/wine/i386-windows

installieren() {
  if command -v qemu-i386 >/dev/null && [ -x /usr/lib/wine/wine64 ] &&
     [ -x /usr/lib/wine/wine ] && [ -d "$wine32_dlls" ]; then
    return
  fi
  dpkg --add-architecture i386
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends qemu-user wine64 wine32:i386
}

# wineboot sets up only the 64-bit half; the 32-bit DLLs are copied in, and
# the 64-bit cmd.exe replaces the 32-bit one, whose PAUSE prints nothing.
prefix_machen() {
  rm -rf "$1"
  WINEPREFIX=$1 WINEDEBUG=-all /usr/lib/wine/wine64 wineboot --init
  WINEPREFIX=$1 /usr/lib/wine/wineserver64 -w
  mkdir -p "$1/drive_c/windows/syswow64"
  cp -r "$wine32_dlls"/. "$1/drive_c/windows/syswow64/"
  cp "$1/drive_c/windows/system32/cmd.exe" "$1/drive_c/windows/syswow64/cmd.exe"
}

# starten PREFIX WINEDEBUG EXE [ARG...]: wine's 32-bit loader under qemu.
# Without WINELOADERNOEXEC wine fails to re-exec itself under qemu.
# qemu takes the flag by which wine reserves its address ranges for a mere
# hint: what does not fit where wine asked is placed from the top of the
# emulated address space down, and so is whatever is mapped next without an
# address. Under a UTF-8 locale that is the C library's locale files, which
# can land on the address where wine maps its shared user data (0x7ffe0000)
# a moment later: the start fails. In the C locale no such files are mapped.
starten() {
  prefix=$1 debug=$2
  shift 2
  WINEPREFIX=$prefix WINEDEBUG=$debug WINELOADERNOEXEC=1 LC_ALL=C \
    exec qemu-i386 -L / /usr/lib/wine/wine "$@"
}

case "$1" in
einrichten)
  installieren
  ;;
pruefen)
  build=$(cd "$2" && pwd)
  installieren
  prefix_machen "$build/wine32"
  exe=$build/tastwerk_ohne_pause.exe
  # The web address the build prints, for the closing lines.
  TASTWERK_HOMEPAGE=$(sed -n 's/^TASTWERK_HOMEPAGE:STRING=//p' "$build/CMakeCache.txt")
  export TASTWERK_HOMEPAGE
  if ! python3 "$hier/dialog.py" stichprobe "$exe" sh "$0" lauf "$build/wine32"; then
    echo "wine32.sh: the 32-bit program failed under the emulator (qemu-i386 $(qemu-i386 --version | head -n 1), wine $(/usr/lib/wine/wine64 --version))." >&2
    echo "wine32.sh: a case whose stdout is empty and whose status is neither 0 nor 1 means the emulator did not start it; see the lines above." >&2
    # One more start with wine's error channel on, for a cause wine names.
    ursache=$( (starten "$build/wine32" -all,err+all "$exe" </dev/null 2>&1 >/dev/null) |
               grep -m 1 'failed to map the shared user data' || true)
    if [ -n "$ursache" ]; then
      echo "wine32.sh: cause: wine found the address of its shared user data (0x7ffe0000) taken in the emulated address space (see starten in tests/wine32.sh): $ursache" >&2
    fi
    exit 1
  fi
  ;;
lauf)
  prefix=$2
  shift 2
  starten "$prefix" -all "$@"
  ;;
*)
  echo "usage: wine32.sh einrichten | pruefen BUILD | lauf PREFIX EXE [ARG...]" >&2
  exit 2
  ;;
esac
