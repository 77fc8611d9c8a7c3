#!/bin/bash
# Plays the demo game (games/demo) headless with one of its scripted inputs:
# assembles a game-folder case from the game and the case's input.txt and
# expected.out, then runs it as any other game case. The game's NET_PORT is
# set to a port free at run time, which expected.out writes as @PORT@.
#   run_demo_case.sh PROGRAM TEST_PROGRAM GAME_DIR CASE_DIR WORK_ROOT
set -eu
program=$1 test_program=$2 game=$3 case_dir=$4 work_root=$5
assembled=$work_root/demo_$(basename "$case_dir")
. "$(dirname "$0")/demo_port.sh"
# A run that lost its port to another test runs again on a fresh one.
for attempt in 1 2 3 4 5 6 7 8; do
  rm -rf "$assembled"
  mkdir -p "$work_root"
  cp -r "$game" "$assembled"
  cp "$case_dir"/* "$assembled"/
  port=$(free_port)
  set_demo_port "$assembled" "$port"
  sed -i "s/@PORT@/$port/g" "$assembled/expected.out"
  status=0
  report=$("$(dirname "$0")/run_game_case.sh" "$program" "$test_program" "$assembled" "$work_root/runs") || status=$?
  ((status != 0)) && lost_its_port "$work_root/runs/$(basename "$assembled").err" || break
done
echo "$report"
exit $status
