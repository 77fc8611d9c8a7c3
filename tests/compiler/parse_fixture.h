// Parsing sources in a started runtime, with the results in printed form.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/script_parser.h"
#include "compiler/tree_printer.h"
#include "runtime/xpat/tree_node.h"
#include "runtime/xpat/xpat_executor.h"
#include "tests/runtime/runtime_fixture.h"

// A source with its printed statements and the errors it leaves.
struct TreeCase {
  // Each case pairs a source with the statements parse prints for it (no line numbers) and the
  // text errors_text makes of its errors.
  const char* source;
  const char* tree;
  const char* errors;  // "line:key ..." or ""
};

// Only tree and errors are compared by check; the source Executor and the top node come back as
// well, so a test can look at them further.
struct ParseResult {
  std::string tree;                 // the statements, printed, joined by "; "
  std::vector<std::string> errors;  // "line:key" per collected error
  ScriptValue source;               // the source Executor
  // The top node of the source Executor's tree, read after parse_source has run.
  ScriptValue toplevel;
};

class ParseTest : public RuntimeTest {
 protected:
  static ScriptValue source_of(std::string_view text, const char* name = "t.xylo") {
    return StreamExecutor::make_from_text(text, ScriptString::make(name));
  }

  // Entries follow the Executor's own order, one per collected error, for example "3:XCE1006"; an
  // Executor with no errors gives an empty vector.
  static std::vector<std::string> error_keys(Executor* source) {
    std::vector<std::string> keys;
    for (int32_t i = 0; i < source->error_count(); ++i) {
      const ExecutorError& e = source->error(i);
      keys.push_back(std::to_string(e.line) + ":" + std::string(string_view_of(e.key)));
    }
    return keys;
  }

  // Each call makes a fresh Executor from text and parses it; only the children of the top node's
  // first child are printed, so two statements print as "A; B". with_lines is handed on to
  // print_tree.
  static ParseResult parse(std::string_view text, bool with_lines = false) {
    ParseResult result;
    result.source = source_of(text);
    Executor* source = Executor::from_value(result.source);
    ScriptParser parser;
    parser.parse_source(result.source);
    result.toplevel = as_tree_node(source->tree())->top();
    const TreeNode* top = as_tree_node(result.toplevel);
    // When the tree has no top node, list stays null, the loop never runs and tree is left as "".
    const TreeNode* list = top ? as_tree_node(top->child(0)) : nullptr;
    for (int32_t i = 0; list && i < list->size(); ++i) {
      if (i) result.tree += "; ";
      result.tree += print_tree(list->child(i), with_lines);
    }
    result.errors = error_keys(source);
    return result;
  }

  // Joins with single blanks, so {"1:K", "3:K"} gives "1:K 3:K", and an empty vector gives "".
  static std::string errors_text(const std::vector<std::string>& errors) {
    std::string text;
    for (const std::string& e : errors) text += (text.empty() ? "" : " ") + e;
    return text;
  }

  // Every case runs even after one fails, because EXPECT does not stop the loop; each failure
  // names its source.
  static void check(const TreeCase* cases, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      ParseResult r = parse(cases[i].source);
      EXPECT_EQ(r.tree, cases[i].tree) << cases[i].source;
      EXPECT_EQ(errors_text(r.errors), cases[i].errors) << cases[i].source;
    }
  }
};
