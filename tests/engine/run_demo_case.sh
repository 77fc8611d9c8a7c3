#!/bin/bash
# Plays the demo game (games/demo) headless with one of its scripted inputs:
# assembles a game-folder case from the game and the case's input.txt and
# expected.out, then runs it as any other game case. The game's NET_PORT is
# set to a port free at run time, which expected.out writes as @PORT@.
#   run_demo_case.sh PROGRAM TEST_PROGRAM GAME_DIR CASE_DIR WORK_ROOT
set -eu
program=$1 test_program=$2 game=$3 case_dir=$4 work_root=$5
assembled=$work_root/demo_$(basename "$case_dir")
# Another test may take the port between the probe and the demo's bind: the
# demo then ends with its "cannot accept" error, and the case runs again on
# a fresh port.
for attempt in 1 2 3 4 5 6 7 8; do
  rm -rf "$assembled"
  mkdir -p "$work_root"
  cp -r "$game" "$assembled"
  cp "$case_dir"/* "$assembled"/
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  sed -i "s/^NET_PORT: [0-9]*;/NET_PORT: $port;/" "$assembled/data/system/global.xylo"
  grep -q "^NET_PORT: $port;" "$assembled/data/system/global.xylo" || { echo "no NET_PORT line to set"; exit 1; }
  sed -i "s/@PORT@/$port/g" "$assembled/expected.out"
  status=0
  report=$("$(dirname "$0")/run_game_case.sh" "$program" "$test_program" "$assembled" "$work_root/runs") || status=$?
  if ((status != 0)) && grep -q "cannot accept" "$work_root/runs/$(basename "$assembled").err" 2>/dev/null; then
    continue
  fi
  echo "$report"
  exit $status
done
echo "$report"
exit $status
