#!/bin/bash
# The demo's generated files (art, sounds, map, actor archives) must be what
# the asset tool writes today: regenerates them into a fresh folder and
# compares each, byte for byte, with the committed one.
#   check_demo_assets.sh TOOL GAME_DIR WORK
set -eu
tool=$1 game=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
"$tool" "$work"
status=0
while IFS= read -r file; do
  if ! cmp -s "$work/$file" "$game/$file"; then
    echo "$file differs from what the tool writes (rerun make-demo-assets games/demo)"
    status=1
  fi
done < <(cd "$work" && find data -type f | sort)
exit $status
