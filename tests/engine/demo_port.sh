# Sourced by the demo's test runners (run_demo_case.sh, demo_pair_launch.sh):
# the demo hosts on its NET_PORT, which each run sets to a port free at run
# time. Another test may bind that port between the probe and the demo's
# bind; the demo then ends with its "cannot accept" error, and the runner
# starts again on a fresh port.
#   free_port                a loopback port free now
#   set_demo_port DIR PORT   sets NET_PORT in the game folder DIR; ends the
#                            test when the game has no such line
#   lost_its_port ERR_FILE   true when the run whose errors ERR_FILE holds
#                            ended because its port was taken

# Picked at random below the range the kernel hands out for outgoing
# connections and binds to port 0 (the other tests' listeners), so that none
# of those takes it before the demo binds it, and passed over while any TCP
# socket on the machine holds it (the kernel's tables in /proc/net).
free_port() {
  local low high port taken
  read -r low high < /proc/sys/net/ipv4/ip_local_port_range
  ((low > 2048)) || low=65536  # hardly any room below it: any port above 1023
  while :; do
    port=$((1024 + (RANDOM * 32768 + RANDOM) % (low - 1024)))
    taken=$(awk -v port="$(printf ':%04X' "$port")" 'FNR > 1 && $2 ~ (port "$") { print; exit }' \
              /proc/net/tcp /proc/net/tcp6 2>/dev/null)
    [[ -z $taken ]] && { echo "$port"; return; }
  done
}

set_demo_port() {
  local settings=$1/data/system/global.xylo
  sed -i "s/^NET_PORT: [0-9]*;/NET_PORT: $2;/" "$settings"
  grep -q "^NET_PORT: $2;" "$settings" || { echo "no NET_PORT line to set"; exit 1; }
}

lost_its_port() {
  grep -q "cannot accept" "$1" 2>/dev/null
}
