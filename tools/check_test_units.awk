# Checks that the files of one test program can share any unity unit. The
# files are compiled eight to a unit (cmake/PitvaneTesting.cmake), so what
# one declares at file scope (anonymous namespaces included: a unit has one)
# is seen by the files after it in its unit, and which files share a unit
# changes whenever a file is added. It fails on
#   - a name that two of the files declare at file scope, unless both
#     declare it alike (the same alias or using-declaration) or it is an
#     operator or PrintTo, overloaded for each file's own types;
#   - a `using namespace` at file scope, which reaches into the files after
#     it (but for the standard's literal suffixes, which no file declares).
# Every build runs it over each test program's sources:
#   LC_ALL=C awk -f tools/check_test_units.awk FILE...
# It reads the layout that clang-format gives (a namespace's contents not
# indented): a declaration at file scope starts in the first column, and
# what is inside a function, class or table is indented.

# The line as code: literals emptied, comments left out. A raw string
# literal or block comment left open sets raw_end or in_comment, and the
# lines up to its end are no code.
function code_of(line,   code, c, i, closing, at) {
  code = ""
  for (i = 1; i <= length(line); i++) {
    c = substr(line, i, 1)
    if (substr(line, i, 2) == "//") break
    if (substr(line, i, 2) == "/*") {
      at = index(substr(line, i + 2), "*/")
      if (!at) {
        in_comment = 1
        break
      }
      i += at + 2
      continue
    }
    if (c == "R" && substr(line, i + 1, 1) == "\"" && match(substr(line, i), /^R"[^(" ]*\(/)) {
      closing = ")" substr(line, i + 2, RLENGTH - 3) "\""
      at = index(substr(line, i + RLENGTH), closing)
      code = code "\"\""
      if (!at) {
        raw_end = closing
        break
      }
      i += RLENGTH + at + length(closing) - 2
      continue
    }
    if (c == "\"" || c == "'") {
      code = code c c
      for (i++; i <= length(line) && substr(line, i, 1) != c; i++)
        if (substr(line, i, 1) == "\\") i++
      continue
    }
    code = code c
  }
  return code
}
# The name a statement at file scope declares and what it is (its key),
# added to the names seen; two files may declare a name only with the
# same key, which only an alias or a using-declaration shares.
function declare(text, terminator, line,   head, rest, key, names, count, i) {
  gsub(/[ \t]+/, " ", text)
  while (sub(/^\[\[[^]]*\]\] */, "", text)) {}
  sub(/^extern "" /, "", text)
  if (sub(/^template ?</, "", text)) text = after_angles(text)
  if (text ~ /^(namespace|using) [A-Za-z_][A-Za-z_0-9]* ?=/) {
    head = text
    sub(/ ?=.*/, "", head)
    sub(/^[a-z]+ /, "", head)
    rest = text
    sub(/^[^=]*= ?/, "", rest)
    return seen(head, "alias " rest, line)
  }
  if (text ~ /^using /) {
    rest = text
    sub(/^using /, "", rest)
    head = rest
    sub(/.*::/, "", head)
    return seen(head, "using " rest, line)
  }
  if (text ~ /^(namespace|extern)( |$)/ || text ~ /^[A-Z][A-Z0-9_]*\(/) return
  key = "declared in " FILENAME
  if (text ~ /^(struct|class|union|enum) /) {
    if (terminator == ";") return  # declared ahead of its definition
    head = text
    sub(/^(enum (class|struct)|struct|class|union|enum) /, "", head)
    sub(/[^A-Za-z_0-9].*/, "", head)
    return seen(head, key, line)
  }
  head = text
  if (terminator != "=" && sub(/\(.*/, "", head)) {
    # A function: its name ends what comes before the parameters.
    if (head ~ /::[A-Za-z_0-9~]*$/ && head !~ /operator/) return  # a member of a class
    if (head ~ /operator/) sub(/.*operator ?/, "operator", head)
    else sub(/.*[^A-Za-z_0-9]/, "", head)
    # Operators and PrintTo (for GoogleTest) are overloaded by design, each
    # for a type of its file (a type no other file declares).
    if (head ~ /^(operator|PrintTo$)/) key = "overload"
    return seen(head, key, line)
  }
  # Variables: each name ends what comes before its initialiser or bounds.
  count = split_declarators(text, names)
  for (i = 1; i <= count; i++) {
    head = names[i]
    sub(/ ?[[{=(].*/, "", head)
    sub(/ +$/, "", head)
    sub(/.*[^A-Za-z_0-9]/, "", head)
    seen(head, key, line)
  }
}
# Splits a declaration at its commas outside brackets; returns the count.
function split_declarators(text, parts,   depth, i, c, count, start) {
  depth = 0
  count = 0
  start = 1
  for (i = 1; i <= length(text); i++) {
    c = substr(text, i, 1)
    if (c ~ /[<([{]/) depth++
    else if (c ~ /[>)\]}]/) depth--
    else if (c == "," && depth == 0) {
      parts[++count] = substr(text, start, i - start)
      start = i + 1
    }
  }
  parts[++count] = substr(text, start)
  return count
}
# Notes a declared name, qualified by the namespaces around it (an
# anonymous one adds nothing: its names are looked up as those of the
# namespace around it); reports it when another file declared it otherwise.
function seen(name, key, line) {
  if (name == "") return
  name = scope name
  if (!(name in first_key)) {
    first_key[name] = key
    first_at[name] = FILENAME ":" line
  } else if (first_key[name] != key) {
    printf "%s:%d: \"%s\" is also declared at file scope in %s\n", FILENAME, line, name, first_at[name]
    failed = 1
  }
}
# The namespaces open at brace depth depth, as a prefix ("a::b::"), or "-"
# when one of the braces opens no namespace.
function namespaces(depth,   i, prefix) {
  prefix = ""
  for (i = 1; i <= depth; i++) {
    if (label[i] == "-") return "-"
    if (label[i] != "") prefix = prefix label[i] "::"
  }
  return prefix
}
# The change in brace depth over a line of code.
function brace_change(code,   opened, closed) {
  opened = gsub(/{/, "{", code)
  closed = gsub(/}/, "}", code)
  return opened - closed
}
# The text after the template parameter list that text starts inside.
function after_angles(text,   depth, i, c) {
  depth = 1
  for (i = 1; i <= length(text) && depth > 0; i++) {
    c = substr(text, i, 1)
    if (c == "<") depth++
    else if (c == ">") depth--
  }
  text = substr(text, i)
  sub(/^ +/, "", text)
  return text
}
# Where the statement in text ends: ";" "{" or, outside parentheses and
# an alias, "=" (what follows is no name), or the ")" that closes the
# arguments of a macro, with statement_end set to its place; "" while it goes on.
function terminator(text,   depth, i, c, alias, macro) {
  alias = text ~ /^(using|namespace) [A-Za-z_][A-Za-z_0-9]* ?=/
  macro = text ~ /^[A-Z][A-Z0-9_]*\(/
  depth = 0
  for (i = 1; i <= length(text); i++) {
    c = substr(text, i, 1)
    if (c == "(") depth++
    else if (c == ")" && --depth == 0 && macro) {
      statement_end = i
      return c  # a macro (TEST, INSTANTIATE_TEST_SUITE_P, ...) used at file scope
    }
    else if (depth == 0 && (c == ";" || c == "{" || (c == "=" && !alias && substr(text, i + 1, 1) != "="))) {
      statement_end = i
      return c
    }
  }
  return ""
}
FNR == 1 { raw_end = ""; in_comment = 0; directive = 0; statement = ""; depth = 0 }
{
  line = $0
  if (raw_end != "") {
    at = index(line, raw_end)
    if (!at) next
    line = substr(line, at + length(raw_end))
    raw_end = ""
  } else if (in_comment) {
    at = index(line, "*/")
    if (!at) next
    line = substr(line, at + 2)
    in_comment = 0
  } else if (directive || line ~ /^#/) {
    directive = line ~ /\\$/
    next
  }
  at_file_scope = line == $0 && line ~ /^[A-Za-z_[]/
  code = code_of(line)
  if (statement == "" && at_file_scope) {
    statement = code
    statement_line = FNR
    statement_depth = depth
    scope = namespaces(depth)
  } else if (statement != "") {
    statement = statement " " code
  }
  # Braces opened here belong to no namespace unless the statement below
  # says so.
  for (opened = depth + brace_change(code); depth < opened; depth++) label[depth + 1] = "-"
  depth = opened
  if (statement == "") next
  if (scope == "-") {
    statement = ""
  } else if (statement ~ /^using namespace / && statement !~ /_literals *;/) {
    printf "%s:%d: \"using namespace\" at file scope reaches into the files after it in a unity unit\n", FILENAME, FNR
    failed = 1
    statement = ""
  } else if (statement ~ /^template ?<[^{;]*> *$/) {
    statement = ""  # the declaration follows on its own line
  } else {
    end = terminator(statement)
    if (end != "") {
      text = substr(statement, 1, statement_end - 1)
      if (end == "{") {
        if (text ~ /^(inline )?namespace( [A-Za-z_:0-9]+)? *$/ || text ~ /^extern "" *$/) {
          sub(/^(inline )?(namespace|extern "") */, "", text)
          sub(/ +$/, "", text)
          label[statement_depth + 1] = text
          text = ""
        }
      }
      if (text != "") declare(text, end, statement_line)
      statement = ""
    }
  }
}
END { exit failed }
