// Which methods the loop decides in place: the code generator's words for a
// body that only compares `this` with the one parameter are recognised in
// every form of the comparison, Int's and Float's keyed operators among
// them, and nothing more is.
#include <string>

#include "codegen_fixture.h"
#include "runtime/code/opcodes.h"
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
    ScriptValue unit = compile_source(source, ScriptString::make("t.xylo"));
    EXPECT_TRUE(unit.truthy()) << source;
    if (!unit.truthy()) {
      clear_pending();
      return {};
    }
    Interpreter* in = begin_call();
    invoke_value(unit, in);
    ScriptValue result = in->result_at(0);
    EXPECT_FALSE(in->exception_pending()) << source;
    clear_pending();
    EXPECT_EQ(result.type(), uint32_t(TYPE_METHOD)) << source;
    if (result.type() != TYPE_METHOD) return {};
    return result.as_pointer<const Method>()->comparison;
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

}  // namespace
