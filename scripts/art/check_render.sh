#!/usr/bin/env bash
# Renders every SVG under assets/pictures with SDL_image and fails if any cannot be loaded or
# draws nothing. PNGs go to a temporary folder (or to $1 when given) for a look by eye.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
out="${1:-$work/png}"
mkdir -p "$out"
cc -O1 -o "$work/svgrender" "$root/scripts/art/svgrender.c" $(pkg-config --cflags --libs sdl2 SDL2_image)
cd "$root/assets/pictures"
find . -name '*.svg' | sort | while read -r f; do
  f="${f#./}"
  png="$out/${f%.svg}.png"
  mkdir -p "$(dirname "$png")"
  printf '%s\t%s\n' "$root/assets/pictures/$f" "$png"
done | "$work/svgrender" -
[ -n "${1:-}" ] && echo "PNGs in $out"
exit 0
