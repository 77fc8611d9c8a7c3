# Sourced by the runners of two linked demo copies (run_demo_pair.sh,
# run_demo_pair_case.sh): the copies' folders, their start and the wait for
# the host to listen. The caller sets test_program, game, work_root and limit
# (seconds) and defines inputs SIDE, which prints the side's input.txt.
#   prepare SIDE            a fresh copy of the game in $work_root/pair_SIDE
#   run SIDE                starts that copy in the background ($! its pid)
#   start_both              prepares both copies, starts the host and, once
#                           it listens, the joiner (host_pid, join_pid);
#                           starts over on a fresh port when another test
#                           took the host's; ends the test with the host's
#                           errors when it never listens
#   host_listens PID        true once the copy PID hosts (listens on the port)
#   finish_pair TEXT        with failed=0 and no sanitizer report prints TEXT;
#                           else shows the copies' output and fails (the
#                           copies named in sides: host and join, and any
#                           the caller adds)
. "$(dirname "${BASH_SOURCE[0]}")/sanitizer_report.sh"
. "$(dirname "${BASH_SOURCE[0]}")/demo_port.sh"

# The host binds the port once it presses its host key.
port=$(free_port)
deadline=$((SECONDS + limit))
sides=(host join)

prepare() {
  local copy=$work_root/pair_$1
  rm -rf "$copy"
  mkdir -p "$work_root"
  cp -r "$game" "$copy"
  ln -f "$test_program" "$copy/pitvane" 2>/dev/null || cp "$test_program" "$copy/pitvane"  # a link costs nothing
  inputs "$1" > "$copy/input.txt"
  set_demo_port "$copy" "$port"
}

# Starts one copy in the background, line-buffered so that its events are
# there to watch while it runs; stdbuf execs the program, so $! is its pid.
# stdbuf works by preloading a library, which the address sanitizer of the
# sanitizer build must be told to accept.
run() {
  env -C "$work_root/pair_$1" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" stdbuf -oL ./pitvane \
    > "$work_root/pair_$1.out" 2> "$work_root/pair_$1.err" &
}

# The joiner connects once: wait until the host itself listens (its own
# socket in the kernel's table: a probing connection would be taken for the
# second player, and another test's listener on the same port would take
# the joiner).
host_listens() {
  local sockets
  sockets=$(awk -v port="$(printf ':%04X' "$port")" '$2 ~ (port "$") && $4 == "0A" { print "socket:[" $10 "]" }' \
              /proc/net/tcp /proc/net/tcp6 2>/dev/null)
  [[ -n $sockets ]] && ls -l "/proc/$1/fd" 2>/dev/null | grep -qF "$sockets"
}
start_both() {
  local attempt
  for attempt in 1 2 3 4 5 6 7 8; do
    prepare host
    prepare join
    join_pid=
    run host
    host_pid=$!
    # No copy outlives the test, whichever way it ends.
    trap 'kill -KILL $host_pid $join_pid 2>/dev/null' EXIT
    wait_until_host_listens && { run join; join_pid=$!; return 0; }
    lost_its_port "$work_root/pair_host.err" || break
    port=$(free_port)
  done
  echo "the host never listened on port $port"
  cat "$work_root/pair_host.err"
  exit 1
}
# True once the host listens; false when it ended first or the limit passed
# (then it is stopped).
wait_until_host_listens() {
  while ((SECONDS < deadline)); do
    host_listens $host_pid && return 0
    kill -0 $host_pid 2>/dev/null || break
    sleep 0.05
  done
  kill $host_pid 2>/dev/null
  wait $host_pid
  return 1
}

finish_pair() {
  local side errors=()
  for side in "${sides[@]}"; do errors+=("$work_root/pair_$side.err"); done
  sanitizer_report "${errors[@]}" && failed=1
  if [[ $failed != 0 ]]; then
    for side in "${sides[@]}"; do
      echo "--- $side output:"; tail -60 "$work_root/pair_$side.out"
      echo "--- $side errors:"; head -20 "$work_root/pair_$side.err"
    done
    exit 1
  fi
  echo "$1"
}
