#!/usr/bin/env bash
# Sets up the machine, checks the C++ layout (tools/check_format.sh), then
# builds and runs every test twice: a normal build and an AddressSanitizer +
# UndefinedBehaviorSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
# The layout first: a second's work, before minutes of building.
echo "== format check =="
tools/check_format.sh
# As many tests at once as this process may use cores (nproc honours
# taskset); the tests' time limits are scaled for the same count.
jobs=$(nproc)
for preset in default sanitize; do
  echo "== $preset build =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j "$jobs"
done
# A short fuzz run: every target for 60 s, all at once, built in the
# sanitizer build; longer runs by hand with fuzz/run SECONDS.
echo "== fuzz smoke run =="
# Slow inputs (timeouts) are reported in the logs without failing the run:
# legitimate large work (the LZSS match finder on very repetitive text, an
# Array of tens of millions of elements) can pass the per-input limit under
# the sanitizers on a loaded machine; crashes and sanitizer reports fail it.
FUZZ_TIMEOUTS_REPORT_ONLY=1 fuzz/run --parallel 60
