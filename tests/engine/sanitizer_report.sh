# Sourced by the game-case runners: in the sanitizer build a case whose
# program reported a leak, a bad access or undefined behaviour fails, however
# right its status and output are (a report at exit changes neither).
#   sanitizer_report FILE...   prints the first report found and succeeds,
#                              or fails when there is none
sanitizer_report() {
  local file
  for file in "$@"; do
    [[ -f $file ]] || continue
    if grep -qE '^==[0-9]+==ERROR: [A-Za-z]+Sanitizer|^SUMMARY: [A-Za-z]+Sanitizer' "$file"; then
      echo "a sanitizer report on standard error ($(basename "$file")):"
      grep -E -m 20 -A 12 '^==[0-9]+==ERROR: [A-Za-z]+Sanitizer|runtime error:' "$file" | head -40
      return 0
    fi
  done
  return 1
}
