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
#   env                   VAR=value lines added to the environment
#   timeout               seconds the run may take (default 30)
#   fix/                  copied over the game once the program has written
#                         to standard error (a script fixed while it waits)
# A case with expected.platform.log or input.txt runs pitvane-test, any other
# the real program.
set -u
program=$1 test_program=$2 case_dir=$3 work_root=$4
name=$(basename "$case_dir")
game=$work_root/$name
out=$work_root/$name.out
err=$work_root/$name.err

rm -rf "$game" "$out" "$err"
mkdir -p "$work_root"
cp -r "$case_dir" "$game"
rm -rf "$game/fix"
if [[ -f $case_dir/expected.platform.log || -f $case_dir/input.txt ]]; then
  cp "$test_program" "$game/pitvane"
else
  cp "$program" "$game/pitvane"
fi

env_args=(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)
if [[ -f $case_dir/env ]]; then
  while IFS= read -r line; do [[ -n $line ]] && env_args+=("$line"); done < "$case_dir/env"
fi

limit=30
[[ -f $case_dir/timeout ]] && limit=$(tr -d '[:space:]' < "$case_dir/timeout")
(cd "$game" && exec env "${env_args[@]}" timeout "$limit" ./pitvane > "$out" 2> "$err") &
runner=$!
if [[ -d $case_dir/fix ]]; then
  for _ in $(seq 200); do
    [[ -s $err ]] && break
    sleep 0.05
  done
  cp -r "$case_dir/fix/." "$game/"
fi
wait $runner
status=$?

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
