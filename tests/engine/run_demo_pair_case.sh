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
  LC_ALL=C awk '
    # A line of the expect file matches an event that starts with it.
    function forbidden_at(i,   f) {
      for (f = 1; f <= forbidden_count; f++)
        if (index(events[i], forbidden[f]) == 1) return 1
      return 0
    }
    FILENAME == ARGV[1] { events[++event_count] = substr($0, 7); next }
    ended || $0 == "" || /^#/ { next }
    /^! / { forbidden[++forbidden_count] = substr($0, 3); next }
    {
      for (found = at + 1; found <= event_count && index(events[found], $0) != 1; found++) {}
      if (found > event_count) { print "missing: " $0; ended = 1; next }
      for (i = at + 1; i < found; i++)
        if (forbidden_at(i)) { print "before \"" $0 "\": " events[i]; ended = 1; next }
      at = found
      forbidden_count = 0
    }
    END {
      if (!ended)
        for (i = at + 1; i <= event_count; i++)
          if (forbidden_at(i)) { print "at the end: " events[i]; ended = 1; break }
      exit ended
    }
  ' "$work_root/pair_$1.out" "$case_dir/$1.expect"
}
for side in "${sides[@]}"; do
  report=$(check $side) || { echo "the $side's events: $report"; failed=1; }
done
finish_pair "every copy printed the expected events"
