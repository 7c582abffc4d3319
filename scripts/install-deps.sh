#!/usr/bin/env bash
# Installs everything a fresh Debian machine needs to build and test both
# targets. Safe to run again: it only does work that is still missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
imgui_dir="$root/third_party/imgui"
minizip_dir="$root/third_party/minizip"
sodium_dir="$root/third_party/libsodium"
sodium_mingw_dir="$root/third_party/libsodium-mingw"
curl_dir="$root/third_party/curl"

packages=(
  cmake ninja-build ccache g++ pkg-config clang-format
  clang libclang-rt-dev
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  wine wine64 xvfb xauth xdotool
  libglfw3-dev libgl-dev libx11-dev libgtest-dev googletest
  nlohmann-json3-dev libstb-dev
  fonts-dejavu-core fonts-noto-cjk
  curl openssl zip python3 dpkg-dev
  hyperfine time
  libminizip-dev
  libsodium-dev minisign autoconf automake libtool
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

apt_updated=0
apt_update() {
  if [ "$apt_updated" -eq 0 ]; then
    "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
    apt_updated=1
  fi
}

if [ "${#missing[@]}" -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  apt_update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq "${missing[@]}" >/dev/null
fi

# Source packages need deb-src entries. Mirror every binary source entry the
# machine already uses as a source entry, so no archive host is written into
# this repository. Done once, when a wanted source package is not known yet.
src_list=/etc/apt/sources.list.d/zelto-deb-src.sources
ensure_deb_src() {
  local package="$1"
  if [ -n "$(apt-cache showsrc "$package" 2>/dev/null)" ]; then return; fi
  local tmp
  tmp="$(mktemp)"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    [ "$f" = "$src_list" ] && continue
    awk 'BEGIN{RS="";ORS="\n\n"} /(^|\n)Types:[^\n]*deb([ \t\n]|$)/ && !/(^|\n)Enabled: *no/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f" >>"$tmp"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$f" | while read -r line; do
      printf 'Types: deb-src\n%s\n\n' "$(echo "$line" | awk '{
        i=2; keyring="";
        if ($2 ~ /^\[/) {
          for (; i <= NF; i++) {
            opt = $i; gsub(/[][]/, "", opt);
            if (opt ~ /^signed-by=/) { sub(/^signed-by=/, "", opt); keyring = opt }
            if ($i ~ /\]$/) break
          }
          i++
        }
        printf "URIs: %s\nSuites: %s\nComponents:", $i, $(i+1);
        for (j=i+2; j<=NF; j++) printf " %s", $j;
        if (keyring != "") printf "\nSigned-By: %s", keyring }')"
    done >>"$tmp"
  done
  "${sudo_cmd[@]}" install -m 0644 "$tmp" "$src_list"
  rm -f "$tmp"
  apt_updated=0
  apt_update
}

# Unpacks Debian's source package $1 (with Debian's patches applied) into
# folder $2, unless file $3 is already there.
fetch_debian_source() {
  local package="$1" dir="$2" marker="$3"
  if [ -f "$dir/$marker" ]; then return; fi
  ensure_deb_src "$package"
  local work
  work="$(mktemp -d)"
  chmod 755 "$work"
  (cd "$work" && apt-get source -qq --download-only "$package" >/dev/null &&
    dpkg-source -x --no-check "${package}"_*.dsc unpacked >/dev/null)
  rm -rf "$dir"
  mkdir -p "$(dirname "$dir")"
  mv "$work/unpacked" "$dir"
  rm -rf "$work"
  echo "install-deps: $package sources in ${dir#"$root"/}"
}

# Dear ImGui comes from Debian's source package, so the Windows cross build
# and the native build compile exactly the same version.
fetch_debian_source imgui "$imgui_dir" imgui.h

# minizip for the Windows build of the release tool: Debian's own minizip
# source package, the one its libminizip-dev (used on Linux) is built from,
# compiled as it stands against MinGW's zlib.
fetch_debian_source minizip "$minizip_dir" zip.c

# The update tests run the launcher as Zelto's users do, as an ordinary user.
# Run as root (as CI does), the tests enter this account with setpriv; its
# home holds its own Wine prefix, as Wine refuses one owned by someone else.
test_user=zelto-tester
if [ "$(id -u)" -eq 0 ] && ! id "$test_user" >/dev/null 2>&1; then
  useradd --create-home --shell /usr/sbin/nologin --comment "Zelto tests, ordinary user" "$test_user"
  echo "install-deps: added the test account $test_user"
fi

# libsodium for the Windows build: Debian's source package, the one its
# libsodium-dev (used on Linux) is built from, compiled once as a static MinGW
# library into third_party/libsodium-mingw. Later runs find it there.
fetch_debian_source libsodium "$sodium_dir" configure.ac
if [ ! -f "$sodium_mingw_dir/lib/libsodium.a" ]; then
  echo "install-deps: building libsodium for MinGW (once, a few minutes)"
  build="$(mktemp -d)"
  cp -a "$sodium_dir/." "$build"
  rm -rf "$sodium_mingw_dir.part"
  (cd "$build" && autoreconf -fi >/dev/null 2>&1 &&
    ./configure --host=x86_64-w64-mingw32 --prefix="$sodium_mingw_dir.part" \
      --disable-shared --enable-static --disable-dependency-tracking >/dev/null &&
    make -j"$(nproc)" >/dev/null 2>&1 && make install >/dev/null)
  rm -rf "$build" "$sodium_mingw_dir"
  mv "$sodium_mingw_dir.part" "$sodium_mingw_dir"
fi

# curl for the Windows test lane: Debian's curl source package, cross-compiled
# by scripts/build-test-curl.sh into the curl.exe the Wine tests run. It is a
# test tool only; the product never ships it.
fetch_debian_source curl "$curl_dir" configure.ac
