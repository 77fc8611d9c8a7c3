// Which functions the loop decides in place: the code generator's words for
// a body that only compares `this` with the one parameter are recognised in
// every form of the comparison, Int's and Float's keyed operators among
// them, and a body that only returns a constant in every kind of constant
// and function; nothing more is.
#include <string>

#include "codegen_fixture.h"
#include "runtime/code/opcodes.h"
#include "runtime/vm/constant_method.h"
#include "runtime/vm/function.h"

namespace {

class ComparisonMethods : public CodegenTest {
 protected:
  // The shape of a method of Int defined with these parameters and body,
  // each under a name of its own (a member is defined once).
  static ComparisonShape shape_of_method(const std::string& parameters, const std::string& body) {
    static int defined = 0;
    std::string name = "f" + std::to_string(defined++);
    return shape_returned("method Int::" + name + "#Int(" + parameters + ") { " + body + " } return Int::" + name +
                          "#Int;");
  }

  // The shape of the value the source returns, which must be a Method.
  static ComparisonShape shape_returned(const std::string& source) {
    ScriptValue result = value_returned(source);
    EXPECT_EQ(result.type(), uint32_t(TYPE_METHOD)) << source;
    if (result.type() != TYPE_METHOD) return {};
    return result.as_pointer<const Method>()->function->comparison;
  }
};

TEST_F(ComparisonMethods, EachFormOfTheComparisonIsRecognised) {
  struct Case {
    const char* body;
    uint8_t test;
    bool parameter_first;
    bool result_when_holds;
  };
  const Case cases[] = {
      {"return this < v;", OP_TEST_LESS, false, true},   {"return this <= v;", OP_TEST_LESS, true, false},
      {"return v < this;", OP_TEST_LESS, true, true},    {"return this >= v;", OP_TEST_LESS, false, false},
      {"return this == v;", OP_TEST_EQUAL, false, true}, {"return this != v;", OP_TEST_EQUAL, false, false},
      {"return v == this;", OP_TEST_EQUAL, true, true},
  };
  for (const Case& c : cases) {
    ComparisonShape shape = shape_of_method("v", c.body);
    EXPECT_EQ(shape.test, c.test) << c.body;
    EXPECT_EQ(shape.parameter_first, c.parameter_first) << c.body;
    EXPECT_EQ(shape.result_when_holds, c.result_when_holds) << c.body;
  }
}

TEST_F(ComparisonMethods, TheKeyedOperatorsOfIntAndFloatAreRecognised) {
  EXPECT_EQ(shape_returned("return Int::op_lt#Int;").test, OP_TEST_LESS);
  EXPECT_EQ(shape_returned("return Int::op_eq#Int;").test, OP_TEST_EQUAL);
  EXPECT_EQ(shape_returned("return Float::op_lt#Float;").test, OP_TEST_LESS);
  EXPECT_EQ(shape_returned("return Float::op_eq#Float;").test, OP_TEST_EQUAL);
}

TEST_F(ComparisonMethods, AnythingMoreIsAnOrdinaryMethod) {
  const char* bodies[] = {
      "println(1); return this < v;",      // more statements
      "return this < v + 1;",              // an operand computed
      "return this < this;",               // not the parameter
      "return v < v;",                     // not `this`
      "w: 1; return this < v;",            // a second variable
      "if (this < v) return 1; return 0;"  // not a Bool returned
  };
  for (const char* body : bodies) EXPECT_EQ(shape_of_method("v", body).test, 0) << body;
  EXPECT_EQ(shape_of_method("v, w", "return this < v;").test, 0);
  EXPECT_EQ(shape_of_method("v: 2", "return this < v;").test, 0);
  EXPECT_EQ(shape_of_method("...v", "return this < 1;").test, 0);
}

class ConstantMethods : public CodegenTest {
 protected:
  // Whether a call of the function the source returns is decided in
  // place as returning a constant.
  static bool constant_returned(const std::string& source) {
    ScriptValue function = value_returned(source);
    EXPECT_NE(as_script_function(function), nullptr) << source;
    return returns_constant_value(function);
  }
};

TEST_F(ConstantMethods, EveryConstantAndEveryFunctionKindIsRecognised) {
  const char* sources[] = {
      "return fun() { return 7; };",
      "return fun() { return 100000; };",
      "return fun() { return 2.0; };",
      "return fun() { return 2.5; };",
      "return fun() { return \"s\"; };",
      "return fun() { return true; };",
      "return fun() { return false; };",
      "return fun() { return null; };",
      "return fun() { return undefined; };",
      "return fun() { x: 1; return x; };",  // the generator writes the load alone
      "return || 3;",
      "class A { k() { return 1; } } return A::k;",
  };
  for (const char* source : sources) EXPECT_TRUE(constant_returned(source)) << source;
}

TEST_F(ConstantMethods, AnythingMoreIsAnOrdinaryCall) {
  const char* sources[] = {
      "return fun(a) { return 1; };",                   // a parameter
      "return fun(a: 2) { return 1; };",                // a defaulted one
      "return fun(...a) { return 1; };",                // a rest one
      "return fun() { x: 1; x += 1; return x; };",      // a variable
      "return fun() { return -1; };",                   // a negation made when called
      "return fun() { println(1); return 1; };",        // more statements
      "return fun() { return 1 + 1; };",                // a computed value
      "return fun() { return; };",                      // nothing returned
      "return fun() { return 1, 2; };",                 // several values
      "class A { k() { return this; } } return A::k;",  // not a constant
      "return fiber() { return 1; };",                  // a fiber starts its own way
  };
  for (const char* source : sources) EXPECT_FALSE(constant_returned(source)) << source;
}

}  // namespace
