// Expressions: every primary, operator precedence, the spacing rule, calls,
// member access and literals, as printed trees.
#include "parse_fixture.h"

namespace {

using ExpressionTest = ParseTest;

TEST_F(ExpressionTest, PrimariesAndLiterals) {
  const TreeCase cases[] = {
      {"null; undefined; true; false; callee; this", "(null); (undefined); (true); (false); (callee); (this)", ""},
      {"42; 1.5; x; 'odd name'", "42; 1.5f; x; odd name", ""},
      {"\"a\\tb\"", "(string #0 'a\\tb')", ""},
      {"%t(a(b)c)", "(string #1 'a(b)c')", ""},
      {"%f{x}", "(string #2 'x')", ""},
      {"%[a]; %<b>; %!c!; %@d@", "(string #0 'a'); (string #0 'b'); (string #0 'c'); (string #0 'd')", ""},
      {"%,x,", "(string #0 'x')", "1:XCE1017"},
      {"()", "(undefined)", ""},
      {"(a)", "a", ""},
      {"(a, b,)", "(values (list a b))", ""},
      {"(a.b)(1)", "(call (paren (send a 'b' null)) (list (list null 1)) null)", ""},
      {"a.b(1)", "(call (send a 'b' null) (list (list null 1)) null)", ""},
      {"[]; [:]", "(array); (map)", ""},
      {"[1, 2,]", "(array (list 1 2))", ""},
      {"[a: 1, b: 2]", "(map (list (list a 1) (list b 2)))", ""},
      {"[a: 1, b: 2,]", "(map (list (list a 1) (list b 2)))", ""},
      {"_x", "(ivar 'x')", ""},
      {"-x; +x; !x; ~x", "(minus x); (plus x); (not x); (complement x)", ""},
      {"- -x", "(minus (minus x))", ""},
      {"once f()", "(once (call f (list) null))", ""},
      // A blank after "once" takes the whole expression.
      {"once a.b + 1", "(once (add (send a 'b' null) 1))", ""},
      {"once(a) + 1; once a", "(add (once a) 1); (once a)", ""},
      {"yield 1, 2", "(yield (list 1 2))", ""},
      {"yield", "(yield (list))", ""},
  };
  check(cases, std::size(cases));
}

// dofun wraps its function in a call with null arguments and a null rest. A member access
// continues past a function literal, but a binary + does not. After "fun() { }", "+ 1" starts a
// new statement holding a unary plus. A lambda with || has null parameters, unlike fun() with an
// empty list.
TEST_F(ExpressionTest, FunctionsAndLambdas) {
  const TreeCase cases[] = {
      {"x: fun(a, b: 2, ...c) { }", "(define x (fun #3 (list (list a null) (list b 2)) 'c' (block (list))))", ""},
      {"x: fun(a,) { }", "(define x (fun #3 (list (list a null)) null (block (list))))", ""},
      {"x: fun(_a) { }", "(define x (fun #3 (list (list (ivar 'a') null)) null (block (list))))", ""},
      {"x: fun { return 1; }", "(define x (fun #3 null null (block (list (return (list 1))))))", ""},
      {"x: fun(a) a, 1", "(define x (fun #3 (list (list a null)) null (return (list a 1))))", ""},
      {"x: method() { }", "(define x (fun #5 (list) null (block (list))))", ""},
      {"x: fiber() { }", "(define x (fun #6 (list) null (block (list))))", ""},
      {"x: dofun() { }", "(define x (call (fun #3 (list) null (block (list))) null null))", ""},
      {"|x, y| x + y", "(fun #4 (list (list x null) (list y null)) null (return (list (add x y))))", ""},
      {"|x,| x", "(fun #4 (list (list x null)) null (return (list x)))", ""},
      {"|| 1", "(fun #4 null null (return (list 1)))", ""},
      {"f(|| { g(); })", "(call f (list (list null (fun #4 null null (block (list (call g (list) null)))))) null)", ""},
      {"x: fun() { }.call", "(define x (send (fun #3 (list) null (block (list))) 'call' null))", ""},
      {"x: fun() { } + 1", "(define x (fun #3 (list) null (block (list)))); (plus 1)", ""},
      {"x: class { }", "(define x (class #1 null (list)))", ""},
      {"x: singleton(A, B) { }", "(define x (class #2 (list A B) (list)))", ""},
  };
  check(cases, std::size(cases));
}

// Binary operators of one level group to the left: (sub (sub a b) c). The logical and bitwise
// operators nest from || down to &. The conditional groups to the right. A range binds tighter
// than +, so a .. b + 1 adds 1 to the range. cat a b groups before the add. Each of the four range
// spellings gives its own number.
TEST_F(ExpressionTest, BinaryOperatorsAndPrecedence) {
  const TreeCase cases[] = {
      {"a - b - c", "(sub (sub a b) c)", ""},
      {"a || b && c | d ^ e & f", "(or_or a (and_and b (bit_or c (bit_xor d (bit_and e f)))))", ""},
      {"a == b != c", "(ne (eq a b) c)", ""},
      {"a < b; a <= b; a > b; a >= b", "(lt a b); (le a b); (gt a b); (ge a b)", ""},
      {"a === b; a !== b", "(raw_eq a b); (raw_ne a b)", ""},
      {"a in b; a !in b; a is b; a !is b", "(in a b); (not_in a b); (is a b); (not_is a b)", ""},
      {"a << b; a >> b; a >>> b", "(shl a b); (shr a b); (ushr a b)", ""},
      {"a ~ b + c", "(add (cat a b) c)", ""},
      {"a * b / c % d", "(mod (div (mul a b) c) d)", ""},
      {"a + b * c", "(add a (mul b c))", ""},
      {"a + b*c", "(add a (mul b c))", ""},
      {"a+b*c", "(add a (mul b c))", ""},
      {"a << b + c", "(shl a (add b c))", ""},
      {"-a * b", "(mul (minus a) b)", ""},
      {"!a.b", "(not (send a 'b' null))", ""},
      {"a ? b : c ? d : e", "(cond a b (cond c d e))", ""},
      {"a || b ? c : d", "(cond (or_or a b) c d)", ""},
      {"f() catch (e) 0", "(catch_value (call f (list) null) 'e' 0)", ""},
      {"a + 1 catch (e) e.x", "(catch_value (add a 1) 'e' (send e 'x' null))", ""},
      {"1 .. 2", "(range #0 1 2)", ""},
      {"1..<n; 1<..n; 1<..<n", "(range #1 1 n); (range #2 1 n); (range #3 1 n)", ""},
      {"a .. b + 1", "(add (range #0 a b) 1)", ""},
  };
  check(cases, std::size(cases));
}

// When spacing suggests a grouping that precedence contradicts, the tree still follows precedence
// and XCE1028 is reported. "a+b * c" keeps (mul b c) inside the add. Spacing that agrees, such as
// "-a+b" or "a *b", reports nothing.
TEST_F(ExpressionTest, SpacingAgainstPrecedenceIsReported) {
  const TreeCase cases[] = {
      {"a+b * c", "(add a (mul b c))", "1:XCE1028"},
      {"a * b+c", "(add (mul a b) c)", "1:XCE1028"},
      {"a == b&c", "(bit_and (eq a b) c)", "1:XCE1028"},
      {"x.y", "(send x 'y' null)", ""},
      {"-a+b", "(add (minus a) b)", ""},
      {"- a+b", "(add (minus a) b)", "1:XCE1028"},
      {"a *b", "(mul a b)", ""},
  };
  check(cases, std::size(cases));
}

// A blank before ( or [ still makes a call or an index. x[] and x[:] become sends of op_to_array
// and op_to_map. A keyword after a dot is an ordinary name. a.(n) sends the computed name n
// unquoted. #k attaches a key to that one send only.
TEST_F(ExpressionTest, CallsIndexesAndMembers) {
  const TreeCase cases[] = {
      {"f (x)", "(call f (list (list null x)) null)", ""},
      {"f()", "(call f (list) null)", ""},
      {"f(1, name: 2, ...rest)", "(call f (list (list null 1) (list name 2)) rest)", ""},
      {"f(...r,)", "(call f (list) r)", ""},
      {"f(a)(b)", "(call (call f (list (list null a)) null) (list (list null b)) null)", ""},
      {"a [1]", "(at a 1)", ""},
      {"a[i][j]", "(at (at a i) j)", ""},
      {"x[]", "(send x 'op_to_array' null)", ""},
      {"x[:]", "(send x 'op_to_map' null)", ""},
      {"a.if", "(send a 'if' null)", ""},
      {"a.?b; a::b; a::?b", "(send_q a 'b' null); (member a 'b' null); (member_q a 'b' null)", ""},
      {"a.(n)", "(send a n null)", ""},
      {"a.b#k", "(send a 'b' k)", ""},
      {"a.b#k.c", "(send (send a 'b' k) 'c' null)", ""},
      {"a.b.c(1).d", "(send (call (send (send a 'b' null) 'c' null) (list (list null 1)) null) 'd' null)", ""},
  };
  check(cases, std::size(cases));
}

// Found tokens are shown by kind for the end of input, numbers and keywords, and literally for
// names and punctuation.
TEST_F(ExpressionTest, ExpectReportsTheRequiredAndFoundTokens) {
  struct Case {
    const char* source;
    const char* required;
    const char* found;
  };
  const Case cases[] = {
      {"f(1", ")", "<end of stream>"}, {"f(1 2)", ")", "<number>"}, {"f(1 x)", ")", "x"},
      {"f(1 if)", ")", "<keyword>"},   {"[1 ;", "]", ";"},          {"a.+", "i", "+"},
      {"a ? b c", ":", "c"},
  };
  for (const Case& c : cases) {
    ParseResult r = parse(c.source);
    Executor* source = Executor::from_value(r.source);
    // The assert stops the case before error(0) is read when nothing was reported.
    ASSERT_GE(source->error_count(), 1) << c.source;
    const ExecutorError& e = source->error(0);
    EXPECT_EQ(string_view_of(e.key), "XCE1002") << c.source;
    // The argument count is asserted before args[0] and args[1] are indexed.
    ASSERT_EQ(e.args.size(), 2u);
    EXPECT_STREQ(e.args[0].name, "required");
    EXPECT_EQ(string_view_of(e.args[0].value), c.required) << c.source;
    EXPECT_STREQ(e.args[1].name, "char");
    EXPECT_EQ(string_view_of(e.args[1].value), c.found) << c.source;
  }
}

// A missing operand or value becomes a null node and reports XCE1001, so the tree still prints.
// "_1" reports XCE1002 as well. A parenthesis pair around a line break is plain undefined, with no
// error.
TEST_F(ExpressionTest, MissingPartsBecomeNullWithAnError) {
  const TreeCase cases[] = {
      {"a +", "(add a null)", "1:XCE1001"},
      {"(\n)", "(undefined)", ""},
      {"f(x:)", "(call f (list (list x null)) null)", "1:XCE1001"},
      {"-", "(minus null)", "1:XCE1001"},
      {"_1", "(ivar null)", "1:XCE1001 1:XCE1002"},
  };
  check(cases, std::size(cases));
}

}  // namespace
