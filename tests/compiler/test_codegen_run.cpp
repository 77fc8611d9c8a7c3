// End to end: sources compiled by the code generator and run by the machine.
#include "codegen_fixture.h"

namespace {

// A source and the text the fixture's run() must give for it. The cases show three forms of that
// text: a printed value such as "(1, 2)", "raised " followed by an error key when the source
// throws, or "compile error".
struct RunCase {
  const char* source;
  const char* result;
};

class CodegenRunTest : public CodegenTest {
 protected:
  // Also checks that nothing is left behind on the value stack: detours
  // out of catch bodies drop the unwinder's resume position.
  void check(const RunCase* cases, std::size_t n) {
    // Cases run in order on one interpreter. Any value a case leaves behind would still be on the
    // stack for the next case, so each case is measured on its own.
    for (std::size_t i = 0; i < n; ++i) {
      int32_t depth = current_interpreter()->value_stack.size();
      // The source is streamed into the failure message so a failing case can be found among many
      // in the array.
      EXPECT_EQ(run(cases[i].source), cases[i].result) << cases[i].source;
      // The depth is compared after run(), whether the source returned, broke or threw. A case
      // that leaves from inside try, catch or finally must still leave the stack as deep as it
      // found it.
      EXPECT_EQ(current_interpreter()->value_stack.size(), depth) << cases[i].source;
    }
  }
};

// Division truncates toward zero (7 / -2 is -3), and the remainder takes the sign of the dividend
// (-7 % 2 is -1). Shift counts wrap at 32: 1 << 33 gives 2, the same as 1 << 1. Also, 127 + 128
// gives 255, not a wrapped byte.
TEST_F(CodegenRunTest, ArithmeticAndLocals) {
  const RunCase cases[] = {
      {"return 1 + 2 * 3;", "7"},
      {"return (1 + 2) * 3;", "9"},
      {"x: 5; return x * x;", "25"},
      {"{ x: 5; y: x + 1; return y; }", "6"},
      {"return 7 / -2, 1;", "(-3, 1)"},
      {"return -7 % 2;", "-1"},
      {"return 1 << 33;", "2"},
      {"return 127 + 128;", "255"},
      {"return 2.0 + 0.5;", "2.5"},
      {"x: 1; x += 4; x *= 3; return x;", "15"},
      {"{ x: 1; x++; ++x; x--; return x; }", "2"},
      {"return -(3), ~0, !true;", "(-3, -1, false)"},
  };
  check(cases, std::size(cases));
}

// Loop endings: when the body never runs, both else and nobreak run, giving [[1], 2]. Three
// iterations without break run only nobreak (0 + 10). A break runs neither, so r stays 0.
// first_step is true only on the first pass. The integer 0 takes the then-branch, while undefined
// and null are false. A switch does not fall into default after a matching case (20, not 30).
TEST_F(CodegenRunTest, ControlFlow) {
  const RunCase cases[] = {
      {"x: 0; if (1 < 2) x = 1; else x = 2; return x;", "1"},
      {"x: 0; if (1 >= 2) x = 1; else x = 2; return x;", "2"},
      {"s: 0; for (i: 0; i < 10; ++i) s += i; return s;", "45"},
      {"s: 0; i: 0; while (i < 5) { i++; if (i == 3) continue; s += i; } return s;", "12"},
      {"s: 0; for (i: 0; ; ++i) { if (i > 4) break; s += i; } return s;", "10"},
      {"r: []; for (i: 0; i < 0; ++i) {} else { r = [1]; } nobreak { r = [r, 2]; } return r;", "[[1], 2]"},
      {"r: 0; for (i: 0; i < 3; ++i) {} else { r = 1; } nobreak { r = r + 10; } return r;", "10"},
      {"r: 0; for (i: 0; i < 3; ++i) { break; } else { r = 1; } nobreak { r = 2; } return r;", "0"},
      {"n: 0; outer: for (i: 0; i < 3; ++i) { for (j: 0; j < 3; ++j) { if (j == 1) continue outer; n++; } } "
       "return n;",
       "3"},
      {"r: [0, 0, 0]; for (i: 0; i < 3; ++i) { r[i] = first_step; } return r;", "[true, false, false]"},
      {"if (0) return 1; else return 2;", "1"},
      {"x: undefined; if (x) return 1; return 2;", "2"},
      {"return 1 < 2 && 3 > 4 || 5 == 5;", "true"},
      {"a: null; return a ? 1 : 2;", "2"},
      {"x: 3; x = x > 2 ? x * 2 : 0; return x;", "6"},
      {"{ x: 3; x = x > 2 ? x * 2 : 0; return x; }", "6"},
      {"{ x: 0; x = true && x; y: 5; y = [y]; return x, y; }", "(0, [5])"},
      {"{ x: 7; if (x > 5) { y: x; return y; } }", "7"},
      {"{ if (y: 4) { return y + 1; } }", "5"},
      {"r: 0; switch (2) { case (1) r = 10; case (2, 3) r = 20; default r = 30; } return r;", "20"},
      {"r: 0; switch (9) { case (1) r = 10; default r = 30; } return r;", "30"},
      {"r: 0; switch (9) { case (1) r = 10; } return r;", "0"},
      {"r: 0; switch (1) { case (1) r = 10; case (1) r = 11; } return r;", "11"},
      {"f: fun(v) { switch (v) { case (1) return 10; case (2) return 20; default return 0; } }; "
       "return f(2), f(1), f(5);",
       "(20, 10, 0)"},
  };
  check(cases, std::size(cases));
}

// Defaulted parameters may be named in any order: f(10, c: 1, b: 5) is 10 - 5 + 1 = 6. Naming
// required ones raises XRE1006. A multiple assignment with no earlier definition fails to compile.
// Too few values leave the last target undefined, and extra values go to the last target as a
// tuple (2, 3). once keeps its first value, so f(5) still gives 2.
TEST_F(CodegenRunTest, FunctionsAndClosures) {
  const RunCase cases[] = {
      {"f: fun(a, b) { return a + b; }; return f(2, 3);", "5"},
      {"fun fact(n) { if (n <= 1) return 1; return n * fact(n - 1); } return fact(10);", "3628800"},
      {"fun fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } return fib(15);", "610"},
      {"f: fun(a, b: 10) { return a + b; }; return f(1), f(1, 2);", "(11, 3)"},
      {"f: fun(a, b: 10, c: 100) { return a + b + c; }; return f(1, c: 5);", "16"},
      {"f: fun(a, b: 0, c: 0) { return a - b + c; }; return f(10, c: 1, b: 5);", "6"},
      {"f: fun(a, b) { return a - b; }; return f(b: 1, a: 10);", "raised XRE1006"},
      {"mk: fun() { n: 0; return fun() { n += 1; return n; }; }; c: mk(); c(); c(); return c();", "3"},
      {"mk: fun(k) { return |x| x * k; }; return mk(3)(4);", "12"},
      {"f: fun() { return 1, 2, 3; }; a, b, c: f(); return c, b, a;", "(3, 2, 1)"},
      {"f: fun() { return 1, 2; }; a: f(); return a;", "(1, 2)"},
      {"a, b: 1, 2; a, b = b, a; return a, b;", "(2, 1)"},
      {"a, b = (1, 2);", "compile error"},
      {"a, b: 0, 0; a, b = (1, 2); return a, b;", "(1, 2)"},
      {"a, b, c: 0, 0, 0; a, b, c = (1, 2); return a, b, c;", "(1, 2, undefined)"},
      {"a, b: 1, 2, 3; return b;", "(2, 3)"},
      {"{ a, b: 1, 2; return a + b; }", "3"},
      {"{ a: [1, 2]; y: 5; a[0] += y; a[1]++; return a, y; }", "([6, 3], 5)"},
      {"class P { +_v; +_w; } p: P(); p.v, p.w = 3, 4; return p.v * 10 + p.w;", "34"},
      {"{ a: [0, 0]; i: 1; a[0], a[i] = 7, 8; return a; }", "[7, 8]"},
      {"class P { +_v: 1; } p: P(); p.v += 5; p.v++; return p.v;", "7"},
      {"g: fun(x, y) { return x * y; }; f: fun(a, ...rest) { return a + g(...rest); }; return f(1, 2, 3);", "7"},
      {"g: fun(a, b, c) { return a * b + c; }; f: fun(...rest) { return g(2, ...rest); }; return f(3, 4);", "10"},
      {"f: fun() { x: 1; g: fun() { return x + 1; }; x = 5; return g(); }; return f();", "6"},
      {"f: fun(n) { return once n * 2; }; return f(1), f(5);", "(2, 2)"},
      {"fun twice(f, x) { return f(f(x)); } add3: |v| v + 3; return twice(add3, 1);", "7"},
      {"f: fun(a) { { b: a * 2; { c: b + 1; return fun() { return a + b + c; }; } } }; return f(1)();", "6"},
      {"f: fun() { return callee; }; return f() === f;", "true"},
  };
  check(cases, std::size(cases));
}

// A leading + on an instance variable gives the reader v and the writer set_v. A parameter written
// _a stores straight into the instance variable. Class constants are read with ::, and they may
// use locals of the enclosing function and a catch expression (4 + 1 = 5).
TEST_F(CodegenRunTest, ClassesAndInstanceVariables) {
  const RunCase cases[] = {
      {"class P { _x: 1; _y; initialize(a) { _y = a; } sum() { return _x + _y; } } return P(5).sum();", "6"},
      {"class P { +_v: 3; } p: P(); p.v = p.v + 4; return p.v;", "7"},
      {"class P { +_v; } p: P(); p.set_v(2); return p.v;", "2"},
      {"class C { _n: 0; bump() { _n += 2; _n++; return _n; } } return C().bump();", "3"},
      {"class C { _a; initialize(_a) { } get() { return _a; } } return C(9).get();", "9"},
      {"class A { f() { return 1; } } class B(A) { g() { return this.f() + 10; } } return B().g();", "11"},
      {"class A { k: 5; } return A::k;", "5"},
      {"singleton S { _c: 4; count() { return _c; } } return S.count();", "4"},
      {"class C { m: 1 < 2 ? 10 : 20; n: once 3; o: (1 == 1) && 4; } return C::m, C::n, C::o;", "(10, 3, 4)"},
      {"f: fun(q) { k: q + 1; class C { m: k * 2; } return C::m; }; return f(2);", "6"},
      {"f: fun(q) { t: fun() { throw 1; }; k: q + 1; class C { m: t() catch (e) k; } return C::m; }; return f(4);",
       "5"},
      {"obj: class { }; obj::z: 4; return obj::z;", "4"},
  };
  check(cases, std::size(cases));
}

// The return value is taken before finally runs, so f() gives 0 while n becomes 7. Nested finally
// blocks both run: n is 1 + 10. A break out of try still runs finally, so two passes count 2. A
// value catch only takes effect when the left side throws.
TEST_F(CodegenRunTest, ExceptionsAndFinally) {
  const RunCase cases[] = {
      {"r: 0; try { throw 5; } catch (e) { r = 5; } return r;", "5"},
      {"r: []; try { r = [1]; } finally { r = [r, 2]; } return r;", "[[1], 2]"},
      {"r: 0; try { throw 1; } catch (e) { r = 10; } finally { r += 1; } return r;", "11"},
      {"f: fun() { try { return 1; } finally { x: 99; } }; return f();", "1"},
      {"n: 0; f: fun() { try { return n; } finally { n = 7; } }; return f(), n;", "(0, 7)"},
      {"n: 0; f: fun() { try { throw 1; } catch (e) { return 2; } finally { n += 1; } }; return f(), n;", "(2, 1)"},
      {"n: 0; f: fun() { try { try { return 3; } finally { n += 1; } } finally { n += 10; } }; return f(), n;",
       "(3, 11)"},
      {"n: 0; for (i: 0; i < 3; ++i) { try { if (i == 1) break; } finally { n += 1; } } return n;", "2"},
      {"n: 0; for (i: 0; i < 3; ++i) { try { continue; } catch (e) { } finally { n += 1; } } return n;", "3"},
      {"n: 0; for (i: 0; i < 3; ++i) { try { throw i; } catch (e) { if (i == 1) break; } finally { n += 1; } } "
       "return n;",
       "2"},
      {"f: fun() { for (i: 0; i < 2; ++i) { try { throw 1; } catch (e) { return i + 5; } } }; "
       "a: f(); b: f(); return a + b;",
       "10"},
      {"f: fun() { try { throw 1; } finally { } }; r: 0; try { f(); } catch (e) { r = 1; } return r;", "1"},
      {"t: fun() { throw 3; }; return t() catch (e) 4;", "4"},
      {"return 5 catch (e) 0;", "5"},
      {"f: fun(x) { return x catch (e) 0; }; return f(2);", "2"},
      {"throw 1;", "raised "},
  };
  check(cases, std::size(cases));
}

// Once the fiber ends, a further call gives undefined. The argument of a later call becomes the
// value of the pending yield: x is 4, so the result is 40. A yield outside a fiber raises XRE1012.
TEST_F(CodegenRunTest, FibersAndYield) {
  const RunCase cases[] = {
      {"g: fiber() { yield 1; yield 2; }; return g(), g(), g();", "(1, 2, undefined)"},
      {"g: fiber(n) { i: 0; while (true) { i += n; yield i; } }; g(2); g(2); return g(2);", "6"},
      {"g: fiber() { x: yield 1; yield x * 10; }; g(); return g(4);", "40"},
      {"yield 1;", "raised XRE1012"},
  };
  check(cases, std::size(cases));
}

// A unit that returns nothing gives the file-local namespace, which prints as "<filelocal>". Its
// top-level definitions are reachable as filelocal::x and filelocal.f(). An unknown name raises
// XRE1021.
TEST_F(CodegenRunTest, FileLocalNamespace) {
  const RunCase cases[] = {
      {"x: 4; y: 5;", "<filelocal>"},
      {"", "<filelocal>"},
      {"x: 4; return filelocal::x;", "4"},
      {"x: 4; fun f() { return x + 1; } return filelocal.f();", "5"},
      {"return undefined_name;", "raised XRE1021"},
  };
  check(cases, std::size(cases));
}

// compile_eval takes a bare statement with no return and no trailing semicolon. An expression
// gives its value, and a definition gives undefined.
TEST_F(CodegenRunTest, EvaluatedStatements) {
  struct EvalCase {
    const char* source;
    const char* result;
  };
  const EvalCase cases[] = {
      {"1 + 2", "3"},
      {"(1, 2)", "(1, 2)"},
      {"x: 5", "undefined"},
      {"a, b: 1, 2", "undefined"},
      {"nope = 1", "raised XRE1021"},
  };
  for (const EvalCase& c : cases) {
    ScriptValue unit = compile_eval(c.source);
    // Stops this test when compilation gives a falsy unit, since invoking it would only report
    // unrelated failures.
    ASSERT_TRUE(unit.truthy()) << c.source;
    Interpreter* in = begin_call();
    invoke_value(unit, in);
    ScriptValue result = in->result_at(0);
    // The pending exception is checked first, because the result slot holds nothing meaningful
    // then. Its key is prefixed with "raised " to match the form that run() uses.
    std::string text = in->exception_pending() ? "raised " + pending_key() : text_of(result);
    // Clearing here keeps a raised case from leaving its exception pending for the next iteration.
    clear_pending();
    EXPECT_EQ(text, c.result) << c.source;
  }
  // The definition gives no value and lands on the unit that filelocal
  // names, which run on its own is the evaluated unit itself.
  ScriptValue unit = compile_eval("x: 5");
  Interpreter* in = begin_call();
  invoke_value(unit, in);
  EXPECT_TRUE(in->result_at(0).is_undefined());
  Code* code = Code::of(unit);
  ASSERT_NE(code, nullptr);
  MemberEntry* x = code->members.find(ScriptIdentifier("x"), undefined_value);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(text_of(code->values_of_class()[int32_t(x->index)]), "5");
}

}  // namespace
