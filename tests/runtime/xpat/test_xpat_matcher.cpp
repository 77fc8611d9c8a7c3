// The matcher: each element kind, the order in which paths are tried,
// captures, back references, look-around, trees, declared elements, the
// error element and `match`.
#include <functional>

#include "xpat_fixture.h"

namespace xp {
namespace {

// Fixture for matcher tests. Its helpers read an executor's result back as plain values, so each
// case can be checked against a position or a printed tree.
class XpatMatcher : public BoundTest {
 protected:
  // Parses the pattern at the start of the text: whether it succeeded and
  // where it left the position.
  static std::pair<bool, uint32_t> parse_text(const ScriptValue& pattern, const std::string& text) {
    ScriptValue in = text_input(text);
    Executor& e = *Executor::from_value(in);
    bool ok = executor_parse(e, pattern);
    return {ok, e.position()};
  }
  // Joins the tree stack's values from index 0 upward with single spaces. Leaves pushed in order
  // print as "a bb", and a node prints as tag(children), such as "pair(a b)".
  static std::string tree_of(Executor& e) {
    const TreeNode* stack = as_tree_node(e.tree());
    std::string out;
    for (int32_t i = 0; i < stack->size(); ++i) out += (i ? " " : "") + tree_text(stack->child(i));
    return out;
  }
};

// The pattern is built by a function so that each case makes its own element graph when it runs.
// The end is compared only when ok is true.
struct ParseCase {
  const char* name;
  std::function<ScriptValue()> pattern;
  const char* input;
  bool ok;
  uint32_t end;  // the position after a successful parse (0 after a failure)
};

TEST_F(XpatMatcher, EachKindAgainstText) {
  // Worked cases: "or falls back" tries "a" first, then "c" fails on 'b', so it backtracks to
  // "ab", and "c" ends at 3. "greedy star" takes all three a's, and the last "a" fails until one
  // is given back. "lazy star" takes none, so the end is 1. "greed is atomic" is the same greedy
  // star inside GREED, which never gives back, so it fails. In "multibyte eql" the three-byte
  // sequence counts as one position.
  const ParseCase cases[] = {
      {"invalid passes", [] { return el(E::TYPE_INVALID); }, "a", true, 0},
      {"any", [] { return el(E::TYPE_ANY); }, "ab", true, 1},
      {"any at end", [] { return el(E::TYPE_ANY); }, "", false, 0},
      {"bos", [] { return cat(lit("a"), el(E::TYPE_BOS)); }, "a", false, 0},
      {"eos", [] { return cat(lit("ab"), el(E::TYPE_EOS)); }, "ab", true, 2},
      {"eos too early", [] { return cat(lit("a"), el(E::TYPE_EOS)); }, "ab", false, 0},
      {"bol after lf", [] { return cat(lit("a\n"), el(E::TYPE_BOL)); }, "a\nb", true, 2},
      {"bol mid line", [] { return cat(lit("a"), el(E::TYPE_BOL)); }, "ab", false, 0},
      {"eol takes crlf", [] { return cat(lit("a"), el(E::TYPE_EOL)); }, "a\r\nb", true, 3},
      {"eql", [] { return lit("a"); }, "ab", true, 1},
      {"eql other", [] { return lit("a"); }, "b", false, 0},
      {"inverted eql", [] { return inv(lit("x")); }, "y", true, 1},
      {"inverted eql on it", [] { return inv(lit("x")); }, "x", false, 0},
      {"inverted eql at end", [] { return inv(lit("x")); }, "", false, 0},
      {"ch range", [] { return plus(chars("a", "c")); }, "abcd", true, 3},
      {"inverted ch range", [] { return inv(chars("a", "c")); }, "d", true, 1},
      {"multibyte eql", [] { return lit("\xe3\x81\x82"); }, "\xe3\x81\x82x", true, 1},
      {"string is a chain", [] { return lit("abc"); }, "abcd", true, 3},
      {"empty string", [] { return lit(""); }, "x", true, 0},
      {"or prefers left", [] { return alt(lit("ab"), lit("a")); }, "ab", true, 2},
      {"or left first", [] { return alt(lit("a"), lit("ab")); }, "ab", true, 1},
      {"or falls back", [] { return cat(alt(lit("a"), lit("ab")), lit("c")); }, "abc", true, 3},
      {"greedy star", [] { return cat(star(lit("a")), lit("a")); }, "aaa", true, 3},
      {"lazy star", [] { return cat(star(lit("a"), true), lit("a")); }, "aaa", true, 1},
      {"plus needs one", [] { return plus(lit("a")); }, "b", false, 0},
      {"greedy option", [] { return opt(lit("a")); }, "a", true, 1},
      {"lazy option", [] { return opt(lit("a"), true); }, "a", true, 0},
      {"empty", [] { return el(E::TYPE_EMPTY); }, "a", true, 0},
      {"greed is atomic", [] { return cat(el(E::TYPE_GREED, star(lit("a"))), lit("a")); }, "aaa", false, 0},
      {"lookahead keeps position", [] { return cat(el(E::TYPE_LOOKAHEAD, lit("ab")), lit("a")); }, "ab", true, 1},
      {"negative lookahead", [] { return cat(inv(el(E::TYPE_LOOKAHEAD, lit("b"))), el(E::TYPE_ANY)); }, "b", false, 0},
      {"lookbehind", [] { return cat(lit("a"), el(E::TYPE_LOOKBEHIND, lit("a"), ScriptValue::from_int(1))); }, "ab",
       true, 1},
      {"lookbehind at start", [] { return el(E::TYPE_LOOKBEHIND, lit("a"), ScriptValue::from_int(1)); }, "a", true, 0},
      {"lookbehind misses", [] { return cat(lit("a"), el(E::TYPE_LOOKBEHIND, lit("b"), ScriptValue::from_int(1))); },
       "ab", false, 0},
      {"sub-pattern not an element", [] { return el(E::TYPE_GREED, ScriptString("a")); }, "a", false, 0},
      {"structural part not an element", [] { return cat(lit("a"), ScriptValue::from_int(3)); }, "a", false, 0},
  };
  // Every case runs, even when an earlier one fails, because EXPECT does not stop the loop.
  for (const ParseCase& c : cases) {
    auto [ok, end] = parse_text(c.pattern(), c.input);
    EXPECT_EQ(ok, c.ok) << c.name;
    if (c.ok)
      EXPECT_EQ(end, c.end) << c.name;
    else
      EXPECT_EQ(end, 0u) << c.name;  // a failed parse leaves the position alone
  }
}

TEST_F(XpatMatcher, ValueKindsAgainstValues) {
  // Over a value list the position counts values, not bytes. Each executor_parse on the same
  // executor continues from where the last one left it.
  ScriptValue in = value_input({I(1), I(2), I(3), F(0.5f), S("k")});
  Executor& e = *Executor::from_value(in);
  ScriptValue one_two = el(E::TYPE_INT_RANGE, new_int_range(1, 2, RANGE_CLOSED));
  EXPECT_TRUE(executor_parse(e, star(one_two)));
  EXPECT_EQ(e.position(), 2u);
  EXPECT_FALSE(executor_parse(e, one_two));
  EXPECT_TRUE(executor_parse(e, el(E::TYPE_EQL, I(3))));
  // A Float range does not take an Int, and an Int range not a Float.
  ScriptValue floats = el(E::TYPE_FLOAT_RANGE, new_float_range(0.0f, 1.0f, RANGE_CLOSED));
  // The Float 0.5 is now next: the Int range refuses it and the Float range takes it.
  EXPECT_FALSE(executor_parse(e, one_two));
  EXPECT_TRUE(executor_parse(e, floats));
  // A Set whose key "k" is set to true serves as the CH_SET element's set. It consumes the final
  // "k", so the executor reaches the end.
  ScriptValue set = make("Set");
  send(set, "op_set_at", {S("k"), ScriptValue::from_bool(true)});
  EXPECT_TRUE(executor_parse(e, el(E::TYPE_CH_SET, set)));
  EXPECT_TRUE(e.at_eos());
}

TEST_F(XpatMatcher, InvertedKindThatDoesNotFitStillConsumes) {
  ScriptValue in = value_input({S("x")});
  Executor& e = *Executor::from_value(in);
  // The value "x" is no Int at all, yet the inverted Int range still consumes it as a non-match,
  // moving the position to 1.
  EXPECT_TRUE(executor_parse(e, inv(el(E::TYPE_INT_RANGE, new_int_range(1, 2, RANGE_CLOSED)))));
  EXPECT_EQ(e.position(), 1u);
}

TEST_F(XpatMatcher, MatchSearchesForwardAndSetsTheSpans) {
  ScriptValue in = text_input("aab");
  Executor& e = *Executor::from_value(in);
  // match scans forward from each position in turn. In "aab" it finds "b" at 2; op_at with ""
  // gives the whole matched text, and the prefix and suffix are the text around it.
  ASSERT_TRUE(executor_match(e, ScriptString("b")));
  EXPECT_EQ(text(send(in, "prefix")), "aa");
  EXPECT_EQ(text(send(in, "op_at", {S("")})), "b");
  EXPECT_EQ(text(send(in, "suffix")), "");

  ScriptValue none = text_input("aaa");
  Executor& n = *Executor::from_value(none);
  EXPECT_FALSE(executor_match(n, ScriptString("b")));
  // Unlike a failed parse, a failed match leaves the position at the end of the input, here 3.
  EXPECT_EQ(n.position(), 3u);
  // The end of the input is tried too.
  ScriptValue end = text_input("ab");
  EXPECT_TRUE(executor_match(*Executor::from_value(end), el(E::TYPE_EOS)));
  EXPECT_EQ(text(send(end, "prefix")), "ab");
}

TEST_F(XpatMatcher, CapturesAndBackReferences) {
  ScriptValue in = text_input("abc");
  Executor& e = *Executor::from_value(in);
  // alt takes its left branch, so only "n" is set. A capture whose branch never ran reads as null,
  // just like a name no pattern used. op_call gives the capture's values as an array of one
  // element.
  ASSERT_TRUE(executor_match(e, alt(cap("n", lit("b")), cap("never", lit("z")))));
  EXPECT_EQ(text(send(in, "op_at", {S("n")})), "b");
  EXPECT_TRUE(send(in, "op_at", {S("never")}).is_null());
  EXPECT_TRUE(send(in, "op_at", {S("unknown")}).is_null());
  ScriptValue values = send(in, "op_call", {S("n")});
  ASSERT_EQ(array_of(values)->length(), 1);

  ScriptValue quote = alt(lit("'"), lit("\""));
  // Takes any one character, provided the text captured as "q" does not start at that point.
  ScriptValue not_closing = cat(inv(el(E::TYPE_LOOKAHEAD, el(E::TYPE_BACKREF, S("q")))), el(E::TYPE_ANY));
  ScriptValue quoted = cat(cat(cap("q", quote), star(not_closing)), el(E::TYPE_BACKREF, S("q")));
  // Worked trace: "'" is captured, then a, the double quote (which differs from the captured
  // quote) and b are taken. The back reference matches the closing quote at 4, so the end is 5 and
  // "c" is left.
  auto [ok, end] = parse_text(quoted, "'a\"b'c");
  EXPECT_TRUE(ok);
  EXPECT_EQ(end, 5u);
  // An empty capture never matches as a back reference.
  EXPECT_FALSE(parse_text(cat(cap("e", lit("")), el(E::TYPE_BACKREF, S("e"))), "a").first);
}

TEST_F(XpatMatcher, EmptyCaptureReadsAsEmptyText) {
  ScriptValue in = text_input("ab");
  // An empty capture reads as the empty text through op_at, but op_call gives it no values,
  // compared with one value for "b" above.
  ASSERT_TRUE(executor_parse(*Executor::from_value(in), cat(lit("a"), cap("e", lit("")))));
  EXPECT_EQ(text(send(in, "op_at", {S("e")})), "");
  EXPECT_EQ(array_of(send(in, "op_call", {S("e")}))->length(), 0);
}

struct TreeCase {
  const char* name;
  std::function<ScriptValue()> pattern;
  const char* input;
  const char* tree;
};

TEST_F(XpatMatcher, LeavesAndNodes) {
  // Worked cases: below=1 also takes "x", which was already on the stack. below=2 with nothing
  // underneath fills in two nulls. In "sibling pushed after the preferred one", the optional leaf
  // takes "a", then ANY needs a 'b' before the end. So the option gives way, ANY's leaf takes "a",
  // and only that leaf's "a" is left. Element 1 in the third parameter makes the leaf push an
  // array, printed as [a b].
  const TreeCase cases[] = {
      {"leaves", [] { return cat(leaf(lit("a")), leaf(plus(lit("b")))); }, "abb", "a bb"},
      {"node takes what its run pushed", [] { return node("pair", cat(leaf(lit("a")), leaf(lit("b")))); }, "ab",
       "pair(a b)"},
      {"node takes one more from below",
       [] { return cat(leaf(lit("x")), node("pair", cat(leaf(lit("a")), leaf(lit("b"))), 1)); }, "xab", "pair(x a b)"},
      {"missing values below are nulls at the bottom", [] { return node("pad", leaf(lit("a")), 2); }, "a",
       "pad(null null a)"},
      // The preferred branch pushes and fails later; the other branch's
      // stack must not keep its values.
      {"abandoned branch leaves nothing",
       [] { return cat(alt(cat(leaf(lit("a")), lit("x")), leaf(lit("ab"))), lit("c")); }, "abc", "ab"},
      {"sibling pushed after the preferred one",
       [] { return cat(opt(leaf(lit("a"))), cat(leaf(el(E::TYPE_ANY)), lit("b"))); }, "ab", "a"},
      {"repeated leaves with backtracking", [] { return cat(star(leaf(el(E::TYPE_ANY))), lit("c")); }, "abc", "a b"},
      {"values leaf", [] { return el(E::TYPE_LEAF, lit("ab"), {}, 1); }, "ab", "[a b]"},
  };
  for (const TreeCase& c : cases) {
    ScriptValue in = text_input(c.input);
    Executor& e = *Executor::from_value(in);
    // ASSERT ends the whole test at the first case whose parse fails.
    ASSERT_TRUE(executor_parse(e, c.pattern())) << c.name;
    EXPECT_EQ(tree_of(e), c.tree) << c.name;
  }
}

TEST_F(XpatMatcher, FailedParseLeavesTheTreeStackAlone) {
  ScriptValue in = text_input("ab");
  Executor& e = *Executor::from_value(in);
  // The leaf pushes "a" before "x" fails. The empty stack afterwards shows that a failed parse
  // takes back its pushes.
  EXPECT_FALSE(executor_parse(e, cat(leaf(lit("a")), lit("x"))));
  EXPECT_EQ(as_tree_node(e.tree())->size(), 0);
  EXPECT_EQ(e.position(), 0u);
}

TEST_F(XpatMatcher, DeclaredElementsRecurse) {
  // nest: "(" nest* ")"
  ScriptValue nest = el(E::TYPE_DECL);
  as_element(nest)->param1 = cat(cat(lit("("), star(nest)), lit(")"));
  struct {
    const char* input;
    bool ok;
    uint32_t end;
  } cases[] = {{"()", true, 2}, {"(()(()))x", true, 8}, {"(()", false, 0}, {")", false, 0}};
  for (const auto& c : cases) {
    auto [ok, end] = parse_text(nest, c.input);
    EXPECT_EQ(ok, c.ok) << c.input;
    EXPECT_EQ(end, c.end) << c.input;
  }
  // The declaration refers to itself through its body's graph: a cycle
  // that only the collector can free.
  as_element(nest)->param1.reset();
}

TEST_F(XpatMatcher, DeclaredElementBuildsNestedNodes) {
  ScriptValue list = el(E::TYPE_DECL);
  // An item is either a leaf of one or more letters or a whole nested list.
  ScriptValue item = alt(leaf(plus(chars("a", "z"))), list);
  as_element(list)->param1 = node("list", cat(cat(lit("("), star(item)), lit(")")));
  ScriptValue in = text_input("(a(b c)d)");
  Executor& e = *Executor::from_value(in);
  // Blanks are items of nothing here: the pattern has no separator, so
  // " " stops the list.
  EXPECT_FALSE(executor_parse(e, list));
  ScriptValue spaced = text_input("(a(bc)d)");
  Executor& s = *Executor::from_value(spaced);
  ASSERT_TRUE(executor_parse(s, list));
  // The inner list's node collapses its run into one value, which the outer node then takes as one
  // child.
  EXPECT_EQ(tree_of(s), "list(a list(bc) d)");
  as_element(list)->param1.reset();
}
}  // namespace
}  // namespace xp
