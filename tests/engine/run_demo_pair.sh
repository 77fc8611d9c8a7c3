#!/bin/bash
# Plays the demo game as two copies linked over loopback: one hosts, the
# other joins, each with its own scripted input. Both must print the same
# events over the stage's first 260 frames (two heroes walking, jumping and
# striking, slimes hit), and each title must have shown the link. Then both
# are stopped.
#   run_demo_pair.sh TEST_PROGRAM GAME_DIR WORK_ROOT
# The limit is a base figure times PITVANE_TIME_SCALE (1 when unset), as in
# run_game_case.sh.
set -u
test_program=$1 game=$2 work_root=$3
limit=$((150 * ${PITVANE_TIME_SCALE:-1}))  # seconds
frames=260

# Frames run unpaced until the link is in lockstep, so the host plays an
# unknown number of title frames while the joiner starts; the lockstep
# frames, counted alike on both sides from the session's first, are what
# the presses follow (from the first played one on: until then the frame
# lines rule). Before the session: X hosts, C joins (frame 20).
# In the session both hold right; Z every 40 frames is the ready press at
# the title and an attack on the stage; the joiner also jumps (X) between.
inputs() {
  echo "1 0 0"
  if [[ $1 == host ]]; then echo "20 0x20 0"; else echo "20 0x40 0"; fi
  echo "21 0 0"
  echo "lockstep 1 0x4 0"
  for ((f = 40; f < 2000; f += 40)); do
    echo "lockstep $f 0x14 0"
    echo "lockstep $((f + 1)) 0x4 0"
    if [[ $1 == join ]]; then
      echo "lockstep $((f + 20)) 0x24 0"
      echo "lockstep $((f + 21)) 0x4 0"
    fi
  done
}

. "$(dirname "$0")/demo_pair_launch.sh"

# The joiner connects once, at its frame 20, once the host listens.
start_both

# The stage's events before frame $frames.
stage() { awk -v last=$frames '/stage start/ { on = 1 } on && $1 >= last { exit } on' "$work_root/pair_$1.out"; }
finished() { awk -v last=$frames '/stage start/ { on = 1 } on && $1 >= last { found = 1; exit } END { exit !found }' \
               "$work_root/pair_$1.out"; }
while :; do
  finished host && finished join && break
  ((SECONDS < deadline)) || { echo "the copies passed the limit of $limit s"; break; }
  kill -0 $host_pid 2>/dev/null || break
  kill -0 $join_pid 2>/dev/null || break
  sleep 0.1
done
kill -KILL $host_pid $join_pid 2>/dev/null
{ wait $host_pid $join_pid; } 2>/dev/null

failed=0
if ! diff <(stage host) <(stage join) > "$work_root/pair.diff"; then
  echo "the copies printed different events:"
  head -40 "$work_root/pair.diff"
  failed=1
fi
# The presses follow the lockstep frames, so the stage plays alike on every
# run; these lines show that it is the stage the input meant.
for line in "stage start, 2 player(s)" " hits slime " " jumps"; do
  grep -qF -- "$line" <(stage host) || { echo "the host's stage lacks: $line"; failed=1; }
done
# Before the stage, each title showed that the other player was there.
for side in host join; do
  grep -qF -- "both players linked" "$work_root/pair_$side.out" || { echo "the $side's title never showed the link"; failed=1; }
done
finish_pair "both copies printed $(stage host | wc -l) identical stage lines"
