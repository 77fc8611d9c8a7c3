#!/usr/bin/env bash
# Sets up the machine, checks the C++ layout (tools/check_format.sh), then
# builds and runs every test twice: a normal build and an AddressSanitizer +
# UndefinedBehaviorSanitizer build. Each phase's header carries the time
# since the start and the time the previous phase took, so that a CI log
# shows where the time went.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
phase_started=$SECONDS
phase_name=""
minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
phase() {
  local now=$SECONDS
  [[ -n $phase_name ]] && echo "== $phase_name took $(minutes $((now - phase_started))) =="
  phase_name=$1
  phase_started=$now
  [[ $# -gt 1 ]] || echo "== $1 (at $(minutes $((now - started)))) =="
}
phase setup
tools/setup.sh
# The layout first: a second's work, before minutes of building.
phase "format check"
tools/check_format.sh
# As many tests at once as this process may use cores (nproc honours
# taskset); the tests' time limits are scaled for the same count.
jobs=$(nproc)
for preset in default sanitize; do
  phase "$preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  phase "$preset tests"
  ctest --preset "$preset" -j "$jobs"
done
# A short fuzz run: every target for 60 s, all at once, built in the
# sanitizer build; longer runs by hand with fuzz/run SECONDS.
phase "fuzz smoke run"
# Slow inputs (timeouts) are reported in the logs without failing the run:
# legitimate large work (the LZSS match finder on very repetitive text, an
# Array of tens of millions of elements) can pass the per-input limit under
# the sanitizers on a loaded machine; crashes and sanitizer reports fail it.
FUZZ_TIMEOUTS_REPORT_ONLY=1 fuzz/run --parallel 60
phase end quiet
echo "== all done in $(minutes $((SECONDS - started))) =="
