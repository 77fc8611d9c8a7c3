#!/bin/bash
# Runs one game-folder case: copies the folder to a fresh place, puts the
# program in it (the program's folder is the game folder) and runs it under
# SDL's dummy video and audio drivers, then compares.
#
# A case folder holds the game (data/..., config.dat) and:
#   expected.out          standard output, byte for byte (required)
#   expected.status       the exit status (default 0)
#   expected.err          lines that standard error must contain, each as is
#   expected.platform.log the recording platform's log, byte for byte
#   input.txt             scripted pads and keys per frame (pitvane-test)
#   env                   VAR=value lines added to the environment; a line
#                         "-VAR" removes VAR from it (SDL_VIDEODRIVER too)
#   timeout               the base of the run's limit in seconds (default 60)
#   fix/                  copied over the game once the program has written
#                         to standard error (a script fixed while it waits)
# A case with expected.platform.log or input.txt runs pitvane-test, any other
# the real program.
#
# The limit: the base, enough for the normal build on a busy machine with
# four cores or more, times PITVANE_TIME_SCALE (1 when unset), which ctest
# passes from the build and the cores (cmake/PitvaneTesting.cmake; ctest's
# own limit for the case is that of tests/engine/CMakeLists.txt, above this
# one). A case sets a base of its own only when its run is long by nature;
# nothing in a case may depend on how fast the machine is.
set -u
. "$(dirname "$0")/sanitizer_report.sh"
program=$1 test_program=$2 case_dir=$3 work_root=$4
name=$(basename "$case_dir")
game=$work_root/$name
out=$work_root/$name.out
err=$work_root/$name.err

rm -rf "$game" "$out" "$err"
mkdir -p "$work_root"
cp -r "$case_dir" "$game"
rm -rf "$game/fix"
runs=$program
[[ -f $case_dir/expected.platform.log || -f $case_dir/input.txt ]] && runs=$test_program
# The program finds its game folder beside itself: a hard link costs
# nothing where a copy of a sanitizer build costs tens of megabytes.
ln -f "$runs" "$game/pitvane" 2>/dev/null || cp "$runs" "$game/pitvane"

env_args=(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)
if [[ -f $case_dir/env ]]; then
  removed=() kept=()
  while IFS= read -r line; do
    if [[ $line == -* ]]; then
      removed+=(-u "${line#-}")
    elif [[ -n $line ]]; then
      env_args+=("$line")
    fi
  done < "$case_dir/env"
  for arg in "${env_args[@]}"; do
    [[ " ${removed[*]} " == *" ${arg%%=*} "* ]] || kept+=("$arg")
  done
  env_args=("${removed[@]}" "${kept[@]}")
fi

base=60
[[ -f $case_dir/timeout ]] && base=$(tr -d '[:space:]' < "$case_dir/timeout")
limit=$((base * ${PITVANE_TIME_SCALE:-1}))
(cd "$game" && exec env "${env_args[@]}" timeout -k 10 "$limit" ./pitvane > "$out" 2> "$err") &
runner=$!
# The fix lands once the program has reported the error, however long that
# takes, and each file in one step (written beside, then renamed), so that
# the program never reads half a file.
if [[ -d $case_dir/fix ]]; then
  while [[ ! -s $err ]] && kill -0 $runner 2>/dev/null; do sleep 0.05; done
  (cd "$case_dir/fix" && find . -type f) | while IFS= read -r file; do
    mkdir -p "$(dirname "$game/$file")"
    cp "$case_dir/fix/$file" "$game/$file.fixing"
    mv -f "$game/$file.fixing" "$game/$file"
  done
fi
wait $runner
status=$?
if [[ $status == 124 || $status == 137 ]]; then
  echo "the run passed its limit of $limit s (base $base, scale ${PITVANE_TIME_SCALE:-1})"
fi

failed=0
expected_status=0
[[ -f $case_dir/expected.status ]] && expected_status=$(tr -d '[:space:]' < "$case_dir/expected.status")
if [[ $status != "$expected_status" ]]; then
  echo "exit status $status, expected $expected_status"
  failed=1
fi
if ! cmp -s "$case_dir/expected.out" "$out"; then
  echo "standard output differs:"
  diff "$case_dir/expected.out" "$out" | head -40
  failed=1
fi
if [[ -f $case_dir/expected.err ]]; then
  while IFS= read -r line; do
    if ! grep -qF -- "$line" "$err"; then
      echo "standard error lacks: $line"
      failed=1
    fi
  done < "$case_dir/expected.err"
fi
sanitizer_report "$err" && failed=1
if [[ -f $case_dir/expected.platform.log ]] && ! cmp -s "$case_dir/expected.platform.log" "$game/platform.log"; then
  echo "platform log differs:"
  diff "$case_dir/expected.platform.log" "$game/platform.log" | head -40
  failed=1
fi
if [[ $failed != 0 ]]; then
  echo "--- standard error:"
  head -c 4000 "$err"
fi
exit $failed
