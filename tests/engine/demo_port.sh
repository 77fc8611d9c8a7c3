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

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

set_demo_port() {
  local settings=$1/data/system/global.xylo
  sed -i "s/^NET_PORT: [0-9]*;/NET_PORT: $2;/" "$settings"
  grep -q "^NET_PORT: $2;" "$settings" || { echo "no NET_PORT line to set"; exit 1; }
}

lost_its_port() {
  grep -q "cannot accept" "$1" 2>/dev/null
}
