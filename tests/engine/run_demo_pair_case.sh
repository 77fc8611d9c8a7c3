#!/bin/bash
# Plays one case of two linked demo copies that part: one hosts, the other
# joins, each with its own scripted input from the case folder, and one of
# them leaves (Esc) while the other plays on. Each copy must end by itself
# (its input ends with Esc) and print the events its expect file names.
#   run_demo_pair_case.sh TEST_PROGRAM GAME_DIR CASE_DIR WORK_ROOT
# The case folder holds host.txt and join.txt (each copy's input.txt; see
# tests/engine/recording/recording_platform.cpp, whose "alone" lines follow
# the frames after the other copy left) and host.expect and join.expect: the
# events, frame column left out, that the copy must print in this order, each
# line the start of one event; a line "! TEXT" names an event that must not
# come after the line matched last (up to the next match). A case may also
# hold rejoin.txt and rejoin.expect: a third copy, started once one of the
# two has ended, that joins the one that stayed (which hosts again).
# The limit is a base figure times PITVANE_TIME_SCALE (1 when unset), as in
# run_game_case.sh.
set -u
test_program=$1 game=$2 case_dir=$3 work_root=$4
limit=$((150 * ${PITVANE_TIME_SCALE:-1}))  # seconds
inputs() { cat "$case_dir/$1.txt"; }
. "$(dirname "$0")/demo_pair_launch.sh"

start_both

failed=0
rejoin_pid=
if [[ -f $case_dir/rejoin.txt ]]; then
  sides+=(rejoin)
  while kill -0 $host_pid 2>/dev/null && kill -0 $join_pid 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
  stayer=$host_pid
  kill -0 $host_pid 2>/dev/null || stayer=$join_pid
  prepare rejoin
  while ! host_listens $stayer && kill -0 $stayer 2>/dev/null && ((SECONDS < deadline)); do sleep 0.05; done
  if host_listens $stayer; then
    run rejoin
    rejoin_pid=$!
    trap 'kill -KILL $host_pid $join_pid $rejoin_pid 2>/dev/null' EXIT
  else
    echo "the copy that stayed never hosted again"
    failed=1
    : > "$work_root/pair_rejoin.out"
    : > "$work_root/pair_rejoin.err"
  fi
fi
while kill -0 $host_pid $join_pid $rejoin_pid 2>/dev/null; do
  ((SECONDS < deadline)) || { echo "the copies passed the limit of $limit s"; failed=1; break; }
  sleep 0.1
done
kill -KILL $host_pid $join_pid $rejoin_pid 2>/dev/null
{ wait $host_pid $join_pid $rejoin_pid; } 2>/dev/null

# The events, in order, against the expect file: prints what is missing.
check() {
  python3 - "$work_root/pair_$1.out" "$case_dir/$1.expect" <<'PY'
import sys
events = [line[6:] for line in open(sys.argv[1], errors="replace").read().splitlines()]
at, forbidden = 0, []
for want in open(sys.argv[2]).read().splitlines():
    if not want or want.startswith("#"):
        continue
    if want.startswith("! "):
        forbidden.append(want[2:])
        continue
    found = next((i for i in range(at, len(events)) if events[i].startswith(want)), None)
    if found is None:
        print("missing: " + want)
        sys.exit(1)
    for event in events[at:found]:
        if any(event.startswith(f) for f in forbidden):
            print("before \"%s\": %s" % (want, event))
            sys.exit(1)
    at, forbidden = found + 1, []
for event in events[at:]:
    if any(event.startswith(f) for f in forbidden):
        print("at the end: " + event)
        sys.exit(1)
PY
}
for side in "${sides[@]}"; do
  report=$(check $side) || { echo "the $side's events: $report"; failed=1; }
done
finish_pair "every copy printed the expected events"
