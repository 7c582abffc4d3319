#!/usr/bin/env bash
# Builds the curl.exe the Windows test lane runs under Wine, from Debian's curl
# sources in third_party/curl (fetched by install-deps.sh), configured by
# scripts/test-curl-options.cmake. A test tool: never installed, never shipped.
#
# Built once: the result is kept in build/test-curl/<source version>-<digest of
# the options file>/curl.exe, outside every preset's build folder, so a second
# run of the test command, or a fresh build/windows, reuses it. A lock lets
# the test command start the build early in the background while a build of
# the Windows preset asks for the same file.
#
# Usage: build-test-curl.sh [--jobs N] [--copy-to FILE]
# Prints the cached curl.exe's path; --copy-to also puts a copy at FILE.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
src="$root/third_party/curl"
options="$root/scripts/test-curl-options.cmake"
jobs="$(nproc)"
copy_to=""
while [ $# -gt 0 ]; do
  case "$1" in
  --jobs) jobs="$2"; shift 2 ;;
  --copy-to) copy_to="$2"; shift 2 ;;
  *) echo "usage: build-test-curl.sh [--jobs N] [--copy-to FILE]" >&2; exit 2 ;;
  esac
done

if [ ! -f "$src/debian/changelog" ]; then
  echo "build-test-curl: no curl sources in third_party/curl; run scripts/install-deps.sh" >&2
  exit 1
fi
version="$(sed -n '1s/^curl (\([^)]*\)).*/\1/p' "$src/debian/changelog")"
out="$root/build/test-curl/$version-$(sha256sum "$options" | cut -c1-12)"
exe="$out/curl.exe"
mkdir -p "$root/build/test-curl"

exec 9>"$root/build/test-curl/build.lock"
flock 9
if [ ! -f "$exe" ]; then
  triple=x86_64-w64-mingw32
  work="$out.work"
  rm -rf "$work"
  mkdir -p "$work"
  launcher=()
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
  echo "build-test-curl: building curl.exe $version for the Windows tests (once)" >&2
  cmake -S "$src" -B "$work" -G Ninja -C "$options" "${launcher[@]}" >"$work/configure.log" 2>&1 || {
    tail -n 40 "$work/configure.log" >&2
    exit 1
  }
  cmake --build "$work" --target curl -j "$jobs" >"$work/build.log" 2>&1 || {
    tail -n 40 "$work/build.log" >&2
    exit 1
  }
  built="$work/src/curl.exe"
  for dll in $("$triple-objdump" -p "$built" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'); do
    case "$dll" in
    kernel32.dll | advapi32.dll | crypt32.dll | bcrypt.dll | ws2_32.dll | secur32.dll | normaliz.dll | \
      user32.dll | msvcrt.dll | shell32.dll | ole32.dll | iphlpapi.dll | api-ms-win-*) ;;
    *)
      echo "build-test-curl: curl.exe imports $dll, which is not a Windows system DLL" >&2
      exit 1
      ;;
    esac
  done
  mkdir -p "$out"
  "$triple-strip" -o "$exe.tmp" "$built"
  mv "$exe.tmp" "$exe"
  rm -rf "$work"
fi
flock -u 9

if [ -n "$copy_to" ] && ! cmp -s "$exe" "$copy_to"; then
  mkdir -p "$(dirname "$copy_to")"
  cp "$exe" "$copy_to.tmp"
  mv "$copy_to.tmp" "$copy_to"
fi
echo "$exe"
