#!/bin/bash
# Plays the demo game (games/demo) headless with one of its scripted inputs:
# assembles a game-folder case from the game and the case's input.txt and
# expected.out, then runs it as any other game case.
#   run_demo_case.sh PROGRAM TEST_PROGRAM GAME_DIR CASE_DIR WORK_ROOT
set -eu
program=$1 test_program=$2 game=$3 case_dir=$4 work_root=$5
assembled=$work_root/demo_$(basename "$case_dir")
rm -rf "$assembled"
mkdir -p "$work_root"
cp -r "$game" "$assembled"
cp "$case_dir"/* "$assembled"/
exec "$(dirname "$0")/run_game_case.sh" "$program" "$test_program" "$assembled" "$work_root/runs"
