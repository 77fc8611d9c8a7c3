#!/usr/bin/env bash
# Fails when a C++ file of the tree is not laid out as .clang-format says
# (clang-format 14, as Debian 12 installs it: other versions lay out some
# lines differently). Tables stay one entry a line behind
# `// clang-format off`. Only generated files are left out: they are
# rewritten by their generator, never by hand.
#   tools/check_format.sh        check; names each file that would change
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(clang-format --version 2>/dev/null || true)
if [[ "$version" != *"version 14."* ]]; then
  echo "check_format: clang-format 14 is needed (tools/setup.sh installs it); found: ${version:-none}" >&2
  exit 1
fi

generated=(
  ':!runtime/text/error_texts_cp932.inc' # tools/gen_error_texts.sh
)
# Batches over the cores at once: the whole tree takes about a second.
git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.cc' '*.h' '*.hpp' '*.inc' "${generated[@]}" |
  xargs -0 -n 40 -P "$(nproc)" clang-format --dry-run -Werror --style=file || {
  echo "check_format: run clang-format -i on the files above" >&2
  exit 1
}
