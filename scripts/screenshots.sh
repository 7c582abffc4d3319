#!/usr/bin/env bash
# Screenshots of the update window in each of its states, drawn by the real
# window shells: the Linux build under Xvfb and the Windows build under Wine
# (also under Xvfb). Writes build/screenshots/{linux,windows}-STATE.png.
#
# Fonts: the launcher looks for segoeui.ttf, tahoma.ttf and arial.ttf in the
# Windows folder's Fonts, and for msyh.ttc among the fonts that fill in what
# the first one lacks. Neither this machine nor a fresh Wine prefix has them,
# so DejaVu Sans (which covers Vietnamese) stands in as segoeui.ttf and Noto
# Sans CJK as msyh.ttc: natively through WINDIR, and under Wine in a prefix of
# the script's own (build/screenshots/wineprefix), so the shared prefix the
# tests use keeps its own fonts.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

states=(update-offered first-install updating failed offline preview scripts)
out="$root/build/screenshots"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
cjk_font=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
mkdir -p "$out"
[ -f "$font" ] || { echo "screenshots: $font missing (fonts-dejavu-core)" >&2; exit 1; }
[ -f "$cjk_font" ] || { echo "screenshots: $cjk_font missing (fonts-noto-cjk)" >&2; exit 1; }

cmake --preset linux >/dev/null
cmake --build --preset linux --target zelto-screens
cmake --preset windows >/dev/null
cmake --build --preset windows --target zelto-screens

windir="$out/windir"
mkdir -p "$windir/Fonts"
cp "$font" "$windir/Fonts/segoeui.ttf"
cp "$cjk_font" "$windir/Fonts/msyh.ttc"
for state in "${states[@]}"; do
  # The graphics drivers keep allocations until exit, which the sanitizer
  # build would otherwise report as leaks.
  WINDIR="$windir" ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 1280x800x24" \
    build/linux/tools/screens/zelto-screens "$state" "$out/linux-$state.png"
done

export WINEPREFIX="$out/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -d "$WINEPREFIX/drive_c/windows/Fonts" ]; then
  xvfb-run -a wineboot --init >/dev/null 2>&1
  wineserver -w
fi
cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/segoeui.ttf"
cp "$cjk_font" "$WINEPREFIX/drive_c/windows/Fonts/msyh.ttc"
# Each run gets a new X server: a Wine server still running from the
# previous one would keep that run's display and refuse to create windows.
wine_out="Z:${out//\//\\}"
for state in "${states[@]}"; do
  xvfb-run -a -s "-screen 0 1280x800x24" \
    wine build/windows/tools/screens/zelto-screens.exe "$state" "$wine_out\\windows-$state.png"
  wineserver -w
done
echo "screenshots in $out"
