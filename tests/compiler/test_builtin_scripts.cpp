// The members the builtin scripts give their classes, called from scripts.
#include "codegen_fixture.h"
#include "runtime/io/memory_stream.h"
#include "runtime/core/runtime_roots.h"
#include "runtime/bind/runtime_start.h"

namespace {

// result is the text run returns, so it can also be "compile error" or "raised KEY".
struct ScriptCase {
  const char* source;
  const char* result;
};

class BuiltinScriptsTest : public CodegenTest {
 protected:
  // Each case goes through CodegenTest::run; a mismatch is reported with its source, and the
  // remaining cases still run.
  void check(const ScriptCase* cases, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(run(cases[i].source), cases[i].result) << cases[i].source;
  }
};

// A block on an Int runs from n down to 1, so 3 gives 3, 2, 1, while 0 and -2 run it no times;
// times counts up from 0. Blocks on true, false and null do not run here either.
TEST_F(BuiltinScriptsTest, ValueClasses) {
  const ScriptCase cases[] = {
      {"r: []; 3 { r.push_back(it); } return r;", "[3, 2, 1]"},
      {"r: []; 0 { r.push_back(it); } (-2) { r.push_back(it); } return r;", "[]"},
      {"return 3.times[], 0.times[];", "([0, 1, 2], [])"},
      {"a, b: 3.block_next; c, d: 0.block_first; return a, b, c, d;", "(2, 3, null, 0)"},
      {"r: []; true { r.push_back(1); } false { r.push_back(2); } null { r.push_back(3); } return r;", "[]"},
      {"a, b: true.block_first; return true.to_s, false.to_s, a, b;", "(true, false, null, true)"},
      {"return null[], null[:], null.each, null.block_first;", "([], [:], null, null)"},
      {"return 2.op_eq(2), 2.op_eq(3), 2.op_lt(3), 3.op_lt(2);", "(true, false, true, false)"},
      {"return 1.5.op_eq(1.5), 1.5.op_lt(2.5), 2.5.op_lt(1.5), 1.5.op_eq(2);", "(true, true, false, false)"},
  };
  check(cases, std::size(cases));
}

// [] on a String gives one-character strings, and "" gives none. Every class B.ancestors yields is
// A or Any, three in all. find_near_member also reaches members of A, so "zebre" finds zebra.
TEST_F(BuiltinScriptsTest, StringsStreamsAndClasses) {
  const ScriptCase cases[] = {
      {"return \"abc\"[], \"\"[];", "([a, b, c], [])"},
      {"s: StringStream(\"xy\"); return s.chars[], s.eos;", "([x, y], true)"},
      {"class A { } class B(A) { } r: []; B.ancestors { r.push_back(it === A || it === Any); } return r;",
       "[true, true, true]"},
      {"class A { zebra: 1; } class B(A) { xylophone: 2; } return B.find_near_member(\"xylofone\"), "
       "B.find_near_member(\"zebre\");",
       "(xylophone, zebra)"},
      {"class A { m: 1; } n: 0; A.members_ancestors_too { |name, key, value| if (name == \"m\") n += value; } "
       "return n;",
       "1"},
  };
  check(cases, std::size(cases));
}

// These cases pin the edges: take(0) gives null rather than an empty iterator, and an empty list's
// max_element and min_element are null. A reversed comparator turns max_element into the minimum,
// and max_element passes over null. with_prev pairs the first item with undefined. inject(10) sums
// 10+1+2+3=16, and cycle on an empty list ends at once.
TEST_F(BuiltinScriptsTest, IteratorMembers) {
  const ScriptCase cases[] = {
      {"return [1, 2, 3].join(\"-\"), [1, 2, 3].join, [].join(\",\");", "(1-2-3, 123, )"},
      {"return [1, 2, 3].take(2)[], [1, 2, 3].take(0), [1].take(5)[];", "([1, 2], null, [1])"},
      {"return [3, 9, 2].max_element, [3, 9, 2].min_element, [].max_element, [].min_element;", "(9, 2, null, null)"},
      {"return [3, 9, 2].max_element(|a, b| a < b), [null, 4].max_element;", "(2, 4)"},
      {"return [\"a\", \"b\"].with_prev[];", "[(undefined, a), (a, b)]"},
      {"return [5, 6].with_index[], [5, 6].with_index(1)[];", "([(0, 5), (1, 6)], [(1, 5), (2, 6)])"},
      {"return [1, 2, 3].map(|x| x * 2)[], [1, 2, 3].collect(|x| -x)[];", "([2, 4, 6], [-1, -2, -3])"},
      {"return [1, 2, 3, 4].select(|x| x % 2 == 0)[], [1, 2, 3, 4].filter(|x| x > 2)[];", "([2, 4], [3, 4])"},
      {"return [1, 2, 3, 1].break_if(|x| x == 3)[];", "[1, 2]"},
      {"return [1, 2, 3].find(|x| x > 1), [1, 2, 3].find(|x| x > 5);", "(2, undefined)"},
      {"return [1, 2, 3].inject(10, |acc, x| acc + x);", "16"},
      {"return [1, 2].zip([3, 4])[], [1].chain([2], [3, 4])[];", "([(1, 3), (2, 4)], [1, 2, 3, 4])"},
      {"return [1, 2].cycle.take(5)[], [].cycle[];", "([1, 2, 1, 2, 1], [])"},
      {"return [1, 2].to_fiber[], [1: 2, 3: 4].each.op_to_map, [1, 2].each.op_to_array;",
       "([1, 2], [1:2, 3:4], [1, 2])"},
  };
  check(cases, std::size(cases));
}

// chain passes over a null argument. range leaves out its end, so range(1, 4) gives 1, 2, 3, and
// it yields nothing when the start is past the end or the step is 0 or negative.
TEST_F(BuiltinScriptsTest, BuiltinFunctions) {
  const ScriptCase cases[] = {
      {"return builtin.chain([1], null, [2, 3])[], builtin.chain()[];", "([1, 2, 3], [])"},
      {"return builtin.range(0, 5, 2)[], builtin.range(1, 4)[], builtin.range(3, 1)[];", "([0, 2, 4], [1, 2, 3], [])"},
      {"return builtin.range(0, 5, 0)[], builtin.range(0, 5, -1)[];", "([], [])"},
      {"return builtin.forever.take(4)[];", "[0, 1, 2, 3]"},
  };
  check(cases, std::size(cases));
}

// Bag defines only each and still gets join and take through Iterable. 1 .. 4 includes both ends,
// so the inject sums 0+1+2+3+4=10.
TEST_F(BuiltinScriptsTest, IterablesForwardToTheirIterator) {
  const ScriptCase cases[] = {
      {"class Bag(Iterable) { each() { return [4, 5, 6].each; } } return Bag().join(\",\"), Bag().take(2)[];",
       "(4,5,6, [4, 5])"},
      {"return (1 .. 3).map(|x| x * 10)[], (1 .. 4).inject(0, |a, b| a + b);", "([10, 20, 30], 10)"},
  };
  check(cases, std::size(cases));
}

// is_enabled is true inside the block and false after it, whether the body finishes, throws or
// breaks. debug::scope called with no block gives debug::scope itself.
TEST_F(BuiltinScriptsTest, DebugScopeDisablesTheHooksHoweverTheLoopEnds) {
  const ScriptCase cases[] = {
      {"n: 0; on: false; debug::scope { n++; on = debug::is_enabled(); } return n, on, debug::is_enabled();",
       "(1, true, false)"},
      {"try { debug::scope { throw 1; } } catch (e) { } return debug::is_enabled();", "false"},
      {"for (i: 0; i < 2; ++i) { debug::scope { break; } } return debug::is_enabled(), debug::scope() === "
       "debug::scope;",
       "(false, true)"},
  };
  check(cases, std::size(cases));
}

// message is the message, then "\n", then the errors joined by "\t\n", so "m" with a and b gives
// "m\na\t\nb"; with no errors it is just "m\n".
TEST_F(BuiltinScriptsTest, CompileErrorJoinsItsErrors) {
  const ScriptCase cases[] = {
      {"return CompileError(\"m\", [\"a\", \"b\"]).message;", "m\na\t\nb"},
      {"return CompileError(\"m\").message;", "m\n"},
  };
  check(cases, std::size(cases));
}

// ip prints on the runtime's standard output; it is swapped for a memory
// stream to read what was printed.
TEST_F(BuiltinScriptsTest, IpPrintsAPreviewAndLosesNothing) {
  struct Case {
    const char* source;
    const char* printed;
    const char* result;
  };
  // The preview shows three items by default, or the count passed to ip, and adds " ..." when more
  // follow. The result still holds every item, so nothing printed is lost to the caller.
  const Case cases[] = {
      {"return [1, 2, 3, 4, 5].each.ip[];", "<[1,2,3 ...]>\n", "[1, 2, 3, 4, 5]"},
      {"return [1, 2].each.ip[];", "<[1,2]>\n", "[1, 2]"},
      {"return [1, 2, 3].each.ip(1)[];", "<[1 ...]>\n", "[1, 2, 3]"},
      {"f: fiber() { yield 1; yield 2; yield 3; yield 4; }; return f.ip(2)[];", "<[1,2 ...]>\n", "[1, 2, 3, 4]"},
  };
  RuntimeRoots& roots = runtime_roots();
  // The saved stream is put back after the loop, so later tests print to the runtime's own output
  // again.
  ScriptValue saved = roots.stdout_stream;
  for (const Case& c : cases) {
    // A fresh memory stream for each case means the printed text compared is that case's alone.
    roots.stdout_stream = new_memory_stream();
    EXPECT_EQ(run(c.source), c.result) << c.source;
    EXPECT_EQ(string_view_of(as_memory_stream(roots.stdout_stream)->to_s()), c.printed) << c.source;
  }
  roots.stdout_stream = saved;
}

// A member the user defined before the class's script was loaded stays;
// the script neither replaces it nor raises. Each case starts a runtime of
// its own, so that no script is loaded before the user's definition.
TEST_F(BuiltinScriptsTest, AnEarlierUserDefinitionWins) {
  // Only the member the user defined is replaced: op_lt, op_eq, take and block_first still come
  // from the script and give their usual results.
  const ScriptCase cases[] = {
      {"method Int::times() { return 42; } return 3.times, 3.op_lt(4);", "(42, true)"},
      {"method Int::op_lt#Int(v) { return \"mine\"; } return 1.op_lt(2), 2.op_eq(2);", "(mine, true)"},
      {"method Iterator::join(sep) { return \"own\"; } return [1].each.join(\",\"), [1, 2].each.take(1)[];",
       "(own, [1])"},
      {"method Bool::to_s() { return \"yes\"; } a, b: true.block_first; return true.to_s, a;", "(yes, null)"},
  };
  for (const ScriptCase& c : cases) {
    // Restarting before each case means no earlier run in this test has loaded a script before the
    // user's definition.
    stop_runtime();
    start_runtime(PlatformSetting());
    EXPECT_EQ(run(c.source), c.result) << c.source;
  }
}

}  // namespace
