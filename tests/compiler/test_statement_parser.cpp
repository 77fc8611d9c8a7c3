// Statements, class bodies, the block-call rewrite, the entry points, error
// lines and the nesting limit.
#include <fstream>
#include <sstream>

#include "parse_fixture.h"

namespace {

class StatementTest : public ParseTest {
 protected:
  // Reads the named file from the PITVANE_COMPILER_TEST_DATA directory in binary mode, so its line
  // endings reach the parser unchanged, and returns the whole content as one string.
  static std::string data_file(const char* name) {
    std::ifstream in(std::string(PITVANE_COMPILER_TEST_DATA) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The printed form of a data file written over several lines.
  static std::string one_line(std::string text) {
    std::string out;
    // Set by any run of spaces or newlines and cleared by the next visible character, so a run of
    // any length becomes at most one space; tabs and carriage returns are kept as ordinary
    // characters.
    bool blank = false;
    for (char c : text) {
      if (c == '\n' || c == ' ') {
        blank = true;
        continue;
      }
      // A space is written only between two visible characters: never at the start, never after
      // "(" and never before ")". For example "(list\n  a)" becomes "(list a)" and "(\n list)"
      // becomes "(list)".
      if (blank && !out.empty() && out.back() != '(' && c != ')') out += ' ';
      blank = false;
      out += c;
    }
    return out;
  }
};

// Each case gives the source, the printed tree with statements joined by "; ", and the expected
// errors as space-separated line:key entries. "a, b" with neither ":" nor "=" still yields its
// list node next to an error. After a brace-ended definition, the ";" is an empty statement of its
// own, which is why a (null) appears between m and g.
TEST_F(StatementTest, DefinitionsAndAssignments) {
  const TreeCase cases[] = {
      {"x: 1", "(define x 1)", ""},
      {"x = 1", "(assign x 1)", ""},
      {"a, b = b, a", "(multi_assign (list a b) (list b a))", ""},
      {"a, b: 1, 2", "(multi_define (list a b) (list 1 2))", ""},
      {"a, b", "(list a b)", "1:XCE1001"},
      {"a.b: 1; a[0] = 2", "(define (send a 'b' null) 1); (assign (at a 0) 2)", ""},
      {"x ++; ++x; x--; --x", "(inc x); (inc x); (dec x); (dec x)", ""},
      {"a += 1; a -= 1; a ~= 1; a *= 1", "(add_assign a 1); (sub_assign a 1); (cat_assign a 1); (mul_assign a 1)", ""},
      {"a /= 1; a %= 1; a &= 1; a |= 1",
       "(div_assign a 1); (mod_assign a 1); (bit_and_assign a 1); (bit_or_assign a 1)", ""},
      {"a ^= 1; a <<= 1; a >>= 1; a >>>= 1",
       "(bit_xor_assign a 1); (shl_assign a 1); (shr_assign a 1); (ushr_assign a 1)", ""},
      {"fun f(x) { }", "(define f (fun #3 (list (list x null)) null (block (list))))", ""},
      {"method m { }; fiber g() { }",
       "(define m (fun #5 null null (block (list)))); (null); (define g (fun #6 (list) null (block (list))))", ""},
      {"class C { }", "(define C (class #1 null (list)))", ""},
      {"singleton S(A) { }", "(define S (class #2 (list A) (list)))", ""},
      {"fun a::b () {}", "(define (member a 'b' null) (fun #3 (list) null (block (list))))", ""},
      {"fun a.b () {}", "(define (send a 'b' null) (fun #3 (list) null (block (list))))", ""},
      {"x: fun() { }\ny()", "(define x (fun #3 (list) null (block (list)))); (call y (list) null)", ""},
      {";", "(null)", ""},
      {"{ a; b; }", "(block (list a b))", ""},
  };
  check(cases, std::size(cases));
}

// Loop nodes print seven fields in the order the cases show: label, initialiser, condition, step,
// body, else branch and nobreak branch. Each missing part prints as null, so "for (;;)" and
// "while" share one node kind.
TEST_F(StatementTest, ControlStatements) {
  // A second "default" replaces the first, so only c() survives. The assert message is the raw
  // source after the keyword up to and including the next comma or semicolon, with its whitespace
  // kept, as in ' x == 1,' and '\tf(x);'. A bare "assert;" leaves all three fields null.
  const TreeCase cases[] = {
      {"if (x) a; else b;", "(if x a b)", ""},
      {"if (x: f()) g(x)", "(if (define x (call f (list) null)) (call g (list (list null x)) null) null)", ""},
      {"for (i: 0; i < n; i++) s;", "(loop null (define i 0) (lt i n) (inc i) s null null)", ""},
      {"for (;;) s; else t;", "(loop null null null null s t null)", ""},
      {"while (c) s; nobreak t;", "(loop null null c null s null t)", ""},
      {"while (c) s; else t; nobreak u;", "(loop null null c null s t u)", ""},
      {"lbl: for (;;) { break lbl; }", "(loop 'lbl' null null null (block (list (break 'lbl'))) null null)", ""},
      {"w: while (1) { continue w; continue; }",
       "(loop 'w' null 1 null (block (list (continue 'w') (continue null))) null null)", ""},
      {"return; return 1, 2;", "(return (list)); (return (list 1 2))", ""},
      {"throw e;", "(throw e)", ""},
      {"try a; catch (e) b; finally c;", "(try a 'e' b c)", ""},
      {"try { a; } finally { c; }", "(try (block (list a)) null null (block (list c)))", ""},
      {"switch (x) { case (1, 2) a(); default b(); default c(); }",
       "(switch x (list (list (list 1 2) (call a (list) null))) (call c (list) null))", ""},
      {"switch (y: f()) { }", "(switch (define y (call f (list) null)) (list) null)", ""},
      {"assert x == 1, \"m\";", "(assert (eq x 1) (string #0 ' x == 1,') (string #0 'm'))", ""},
      {"assert\tf(x);", "(assert (call f (list (list null x)) null) (string #0 '\\tf(x);') null)", ""},
      {"assert;", "(assert null null null)", ""},
  };
  check(cases, std::size(cases));
}

// The sign prefixes print the same access values as the keywords: "#" like protected, "-" like
// private and "+" like public. A leading "_" makes an ivar_decl instead of a member_define, and a
// member with no access prints null there.
TEST_F(StatementTest, ClassMembers) {
  // A "#" after a member name fills the third field, as Int in "op_add#Int" or 1 in "k#1". A
  // member missing its ";" before the closing brace costs two errors but keeps its definition.
  const TreeCase cases[] = {
      {"class C { #x: 1; -_y: 2; +m() { } _z; }",
       "(define C (class #1 null (list (member_define #1 'x' null 1) (ivar_decl #2 'y' 2) "
       "(member_define #0 'm' null (fun #5 (list) null (block (list)))) (ivar_decl null 'z' null))))",
       ""},
      {"class C { protected a: 1; private b: 2; public c: 3; }",
       "(define C (class #1 null (list (member_define #1 'a' null 1) (member_define #2 'b' null 2) "
       "(member_define #0 'c' null 3))))",
       ""},
      {"class C { fun f() { } method m { } fiber g() { } }",
       "(define C (class #1 null (list (member_define null 'f' null (fun #3 (list) null (block (list)))) "
       "(member_define null 'm' null (fun #5 null null (block (list)))) "
       "(member_define null 'g' null (fun #6 (list) null (block (list)))))))",
       ""},
      {"class C { op_add#Int(o) { } k#1: 2; }",
       "(define C (class #1 null (list (member_define null 'op_add' Int (fun #5 (list (list o null)) null (block "
       "(list)))) "
       "(member_define null 'k' 1 2))))",
       ""},
      {"class C { singleton S { } class D(C) { } }",
       "(define C (class #1 null (list (member_define null 'S' null (class #2 null (list))) "
       "(member_define null 'D' null (class #1 (list C) (list))))))",
       ""},
      // "_" without a name drops its sign; the next member follows.
      {"class C { - _ #x: 1; }", "(define C (class #1 null (list (member_define #1 'x' null 1))))", "1:XCE1001"},
      {"class C { x: 1 }", "(define C (class #1 null (list (member_define null 'x' null 1))))", "1:XCE1002 1:XCE1002"},
  };
  check(cases, std::size(cases));
}

// The error details are kept on the source object, not in ParseResult. The first error's first two
// arguments hold ";" and "}" in that order. A block that already ends in a brace, such as a
// function literal, needs no semicolon before the outer brace.
TEST_F(StatementTest, SemicolonIsNeededBeforeAClosingBraceAfterAnythingButABrace) {
  ParseResult r = parse("{ f() }");
  ASSERT_EQ(r.errors.size(), 2u);
  Executor* source = Executor::from_value(r.source);
  EXPECT_EQ(string_view_of(source->error(0).args[0].value), ";");
  EXPECT_EQ(string_view_of(source->error(0).args[1].value), "}");
  EXPECT_EQ(errors_text(parse("{ f(); }").errors), "");
  EXPECT_EQ(errors_text(parse("{ x: fun() { } }").errors), "");
}

// The cases show the shape of the rewrite. A block call becomes a try around a loop driven by
// block_first and block_next. A caught exception is passed to block_catch and rethrown when that
// call is falsy, and block_break sits in the finally position. Without "|...|", the loop variable
// is named it.
TEST_F(StatementTest, BlockCallsRewriteToAnIteratorLoop) {
  ParseResult r = parse(data_file("block_call.xylo"));
  // The expected tree file is written over several lines for readability; one_line turns it into
  // the printed single-line form before comparing.
  EXPECT_EQ(r.tree, one_line(data_file("block_call.tree")));
  EXPECT_EQ(errors_text(r.errors), "");
  // In "|a, 1|" the parameter list ends at the 1, and the leftover "1 |" parses as the body's one
  // statement, (bit_or 1 null).
  const TreeCase cases[] = {
      {"xs { f(it); }",
       "(block (untagged (multi_define (untagged iterator it) (untagged (send xs 'block_first' null))) "
       "(try (loop null null iterator (multi_assign (untagged iterator it) (untagged (send iterator 'block_next' "
       "null))) "
       "(block (list (call f (list (list null it)) null))) null null) 'e' "
       "(if (not (call (send_q iterator 'block_catch' null) (untagged (untagged null e)) null)) (throw e) null) "
       "(send_q iterator 'block_break' null))))",
       ""},
      // A parameter list that meets something else stops at it.
      {"xs { |a, 1| }",
       "(block (untagged (multi_define (untagged iterator a) (untagged (send xs 'block_first' null))) "
       "(try (loop null null iterator (multi_assign (untagged iterator a) (untagged (send iterator 'block_next' "
       "null))) "
       "(block (list (bit_or 1 null))) null null) 'e' "
       "(if (not (call (send_q iterator 'block_catch' null) (untagged (untagged null e)) null)) (throw e) null) "
       "(send_q iterator 'block_break' null))))",
       "1:XCE1001 1:XCE1001 1:XCE1002 1:XCE1002"},
  };
  check(cases, std::size(cases));
  // Input that ends inside the parameter list still returns, with one error of each key.
  EXPECT_EQ(errors_text(parse("xs { |a,").errors), "1:XCE1001 1:XCE1002");
}

TEST_F(StatementTest, SampleProgramParsesCleanly) {
  ParseResult r = parse(data_file("sample.xylo"));
  EXPECT_EQ(errors_text(r.errors), "");
  // The toplevel node's first child holds the program's statements; the sample file has four of
  // them.
  const TreeNode* list = as_tree_node(as_tree_node(r.toplevel)->child(0));
  ASSERT_EQ(list->size(), 4);
  EXPECT_EQ(print_tree(list->child(0)), one_line(data_file("sample.tree")));
  // The third statement's first child is the definition target of a "::" member function, printed
  // as a member node.
  EXPECT_EQ(print_tree(as_tree_node(list->child(2))->child(0)), "(member Point 'describe' null)");
}

// Statements and expressions carry the line they begin on, however many
// lines they run over; the nodes of a block call's rewrite stand at the
// iterated expression's line, its body at its own.
TEST_F(StatementTest, NodesCarryTheLineTheyBeginOn) {
  const struct {
    const char* source;
    const char* tree;
  } cases[] = {
      {"a: 1;\n\nb(\n  2);",
       "(define@1 (name@1 'a') (number@1 #1)); (call@3 (name@3 'b') (list@3 (list@4 null (number@4 #2))) null)"},
      {"x: 1 +\n  2;\ny: 3;",
       "(define@1 (name@1 'x') (add@1 (number@1 #1) (number@2 #2))); (define@3 (name@3 'y') (number@3 #3))"},
      {"if (c)\n{\n  throw\n    e;\n}", "(if@1 (name@1 'c') (block@2 (list@2 (throw@3 (name@4 'e')))) null)"},
      {"xs { |v|\n  f(v);\n}",
       "(block@1 (untagged@1 (multi_define@1 (untagged@1 (name@1 'iterator') (name@1 'v')) "
       "(untagged@1 (send@1 (name@1 'xs') 'block_first' null))) "
       "(try@1 (loop@1 null null (name@1 'iterator') (multi_assign@1 (untagged@1 (name@1 'iterator') (name@1 'v')) "
       "(untagged@1 (send@1 (name@1 'iterator') 'block_next' null))) "
       "(block@1 (list@1 (call@2 (name@2 'f') (list@2 (list@2 null (name@2 'v'))) null))) null null) 'e' "
       "(if@1 (not@1 (call@1 (send_q@1 (name@1 'iterator') 'block_catch' null) (untagged@1 (untagged@1 null (name@1 "
       "'e'))) "
       "null)) (throw@1 (name@1 'e')) null) (send_q@1 (name@1 'iterator') 'block_break' null))))"},
  };
  for (const auto& c : cases) {
    ParseResult r = parse(c.source, true);
    EXPECT_EQ(r.tree, c.tree) << c.source;
    EXPECT_EQ(errors_text(r.errors), "") << c.source;
    // The root keeps the TAG_TOPLEVEL tag in this printing mode as well.
    EXPECT_EQ(as_tree_node(r.toplevel)->int_tag(), TAG_TOPLEVEL);
  }
}

// An error takes the line of the offending token, not the start of the statement. The stray ")"
// after two blank lines is reported at 3. An unclosed call, string or comment reports the line
// where the input ends, here 3 after two newlines. After the skipped token, parsing resumes, so
// g() is still in the tree.
TEST_F(StatementTest, ErrorsReportTheirLines) {
  const TreeCase cases[] = {
      {"f(); ) g();", "(call f (list) null); (call g (list) null)", "1:XCE1001"},
      {"f();\n\n)\ng();", "(call f (list) null); (call g (list) null)", "3:XCE1001"},
      {"a;\n} ] b;", "a; b", "2:XCE1001 2:XCE1001"},
      {"if (x)", "(if x null null)", "1:XCE1001"},
      {"x:\n;", "(define x null)", "2:XCE1001 2:XCE1001"},
      {"f(1\n\n", "(call f (list (list null 1)) null)", "3:XCE1002"},
      {"x: \"abc\\", "(define x (string #0 'abc'))", "1:XCE1011"},
      {"x: \"abc\n\n", "(define x (string #0 'abc\\n\\n'))", "3:XCE1011"},
      {"/* a\n\n", "", "3:XCE1021"},
  };
  check(cases, std::size(cases));
}

// parse_eval returns true when it parsed a first statement. Empty input returns false with no
// error, while text left after the first statement adds an error but keeps the result true.
TEST_F(StatementTest, EvalParsesOneStatementAndReportsTheRest) {
  struct Case {
    const char* source;
    bool parsed;
    const char* errors;
  };
  const Case cases[] = {
      {"f(1)", true, ""},        {"x: 1;", true, ""}, {"", false, ""}, {"f(1); g()", true, "1:XCE1001"},
      {")", false, "1:XCE1001"},
  };
  for (const Case& c : cases) {
    ScriptValue source = source_of(c.source);
    ScriptParser parser;
    // A fresh parser is used for each case, and the errors are read from the source value
    // afterwards.
    EXPECT_EQ(parser.parse_eval(source), c.parsed) << c.source;
    EXPECT_EQ(errors_text(error_keys(Executor::from_value(source))), c.errors) << c.source;
  }
}

TEST_F(StatementTest, NestingBeyondTheLimitIsASyntaxError) {
  // Repeats open depth times, then adds inner, then repeats close depth times; nested(2, "(", "x",
  // ")") gives "((x))". For prefix forms such as "!", "if" and "?:", close is empty.
  auto nested = [](int depth, const char* open, const char* inner, const char* close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
  };
  // Just inside the limit: parses as usual, on every path that nests.
  const std::string legal[] = {
      nested(990, "(", "x", ")"),           nested(990, "[", "x", "]"),
      nested(990, "{", "x;", "}"),          nested(990, "!", "x", ""),
      nested(990, "if (a) ", "x;", ""),     nested(990, "class D { ", "", "} "),
      nested(330, "f(fun() { ", "", "});"), nested(990, "a ? b : ", "c", ""),
  };
  // Only the first 20 characters are printed on failure, to keep messages readable.
  for (const std::string& text : legal) EXPECT_EQ(errors_text(parse(text).errors), "") << text.substr(0, 20);
  // Beyond it: one error at the line of the deep token, and no crash.
  const std::string deep[] = {
      nested(1001, "(", "x", ")"),          nested(100000, "(", "x", ")"),       nested(100000, "[", "x", "]"),
      nested(100000, "{", "x;", "}"),       nested(100000, "!", "x", ""),        nested(5000, "if (a) ", "x;", ""),
      nested(5000, "class D { ", "", "} "), "\n" + nested(3000, "f(", "x", ")"),
  };
  for (const std::string& text : deep) {
    ParseResult r = parse(text);
    ASSERT_EQ(r.errors.size(), 1u) << text.substr(0, 20);
    // The expected line is 2 only for the text that starts with "\n". At depths up to 100000, a
    // single error must still come back.
    EXPECT_EQ(r.errors[0], std::string(text[0] == '\n' ? "2" : "1") + ":XCE1001") << text.substr(0, 20);
  }
}

TEST_F(StatementTest, ErrorListStopsAtTen) {
  // The input holds more than ten stray ")" tokens before "x;". Only ten errors are kept, yet
  // recovery still reaches x, so the tree is just "x".
  ParseResult r = parse(") ) ) ) ) ) ) ) ) ) ) ) ) ) ) x;");
  EXPECT_EQ(r.errors.size(), 10u);
  EXPECT_EQ(r.tree, "x");
}

}  // namespace
