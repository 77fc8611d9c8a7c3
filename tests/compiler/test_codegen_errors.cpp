// Compile errors of the code generator: each key at the line of its cause,
// and a unit with any error is dropped with a CompileError.
#include <string>

#include "codegen_fixture.h"

namespace {

struct ErrorCase {
  const char* source;
  const char* errors;  // "line:key" for each error, in order
};

class CodegenErrorTest : public CodegenTest {};

TEST_F(CodegenErrorTest, KeysAndLines) {
  const ErrorCase cases[] = {
      {"x: 1;\nf: fun(1) { };", "2:XCE1004"},
      {"f: fun(a: 1,\n b) { };", "2:XCE1005"},
      {"f: 0;\nf(a: 1, 2);", "2:XCE1005"},
      {"f: 0;\nf.g(a: 1, 2);", "2:XCE1005"},
      {"\nbreak;", "2:XCE1006"},
      {"for (;;) {\n continue nope; }", "2:XCE1006"},
      {"f: fun() {\n  nope = 1; };", "2:XCE1009"},
      {"f: 0;\nf() = 1;", "2:XCE1012"},
      {"f: 0;\nf() += 1;", "2:XCE1012"},
      {"f: 0; a: 0;\na, f() = 1, 2;", "2:XCE1012"},
      {"class C { m: 1;\n n() {\n m = 2; } }", "3:XCE1019"},
      {"f: fun() {\n return _nope; };", "2:XCE1023"},
      {"class C { _a;\n m() { _b = 1; } }", "2:XCE1023"},
      {"x: 0;\nx = 1 < 2 < 3;", "2:XCE1025"},
      {"x: 0;\nassert x == 1 < 2;", "2:XCE1025"},
      {"f: fun(a,\n a) { };", "2:XCE1026"},
      {"{ x: 1;\n x: 2; }", "2:XCE1026"},
      {"a: 1;\nif (a & 1) { }", "2:XCE1029"},
      {"a: 1;\nx: a & 1 && a;", "2:XCE1029"},
      {"a: 1;\na.b: 2;", "2:XCE1030"},
      {"x: 1; y: 2;", ""},
  };
  for (const ErrorCase& c : cases) EXPECT_EQ(compile_errors(c.source), c.errors) << c.source;
}

TEST_F(CodegenErrorTest, AnErrorDropsTheUnitWithACompileError) {
  ScriptValue unit = compile_source("break;", ScriptString::make("t.xylo"));
  EXPECT_FALSE(unit.truthy());
  Interpreter* in = current_interpreter();
  ASSERT_TRUE(in->exception_pending());
  EXPECT_EQ(in->pending_error_class, "CompileError");
  EXPECT_EQ(in->pending_error_key, "XRE1016");
  clear_pending();
  EXPECT_FALSE(compile_eval(")").truthy());
  EXPECT_EQ(pending_key(), "XRE1002");
  clear_pending();
  EXPECT_FALSE(compile_eval("break").truthy());
  EXPECT_EQ(pending_key(), "XRE1016");
  clear_pending();
  // A parse error stops before generation with the same error.
  EXPECT_FALSE(compile_source("x: (;", ScriptString::make("t.xylo")).truthy());
  EXPECT_EQ(pending_key(), "XRE1016");
  clear_pending();
}

TEST_F(CodegenErrorTest, ElevenErrorsKeepTheFirstTen) {
  std::string source;
  for (int i = 1; i <= 11; ++i) source += "break;\n";
  std::string errors = compile_errors(source);
  EXPECT_EQ(errors,
            "1:XCE1006 2:XCE1006 3:XCE1006 4:XCE1006 5:XCE1006 6:XCE1006 7:XCE1006 8:XCE1006 "
            "9:XCE1006 10:XCE1006");
}

TEST_F(CodegenErrorTest, OperandsBeyondTheirFieldsReportOverflow) {
  // 127 is the last register an operand byte holds.
  auto call_with = [](int n) {
    std::string source = "f: 0;\nf(";
    for (int i = 0; i < n; ++i) source += i ? ", 1" : "1";
    return source + ");";
  };
  EXPECT_EQ(compile_errors(call_with(126)), "");
  EXPECT_NE(compile_errors(call_with(140)).find("2:XCE1027"), std::string::npos);
  // A loop keeps its constants in registers only where its code leaves
  // room for them: the same call in a loop that compares with 2 and adds 1.
  std::string call = call_with(126).substr(std::string("f: 0;\n").size());
  EXPECT_EQ(compile_errors("f: 0;\nfor (i: 0; i < 2; i += 1) " + call), "");
  // Return values fill registers from 0 as well.
  auto returning = [](int n) {
    std::string source = "f: fun() {\n return 1";
    for (int i = 1; i < n; ++i) source += ", 1";
    return source + "; };";
  };
  EXPECT_EQ(compile_errors(returning(128)), "");
  EXPECT_EQ(compile_errors(returning(129)).substr(0, 9), "2:XCE1027");
}

TEST_F(CodegenErrorTest, JumpsBeyondTheSignedWordRangeReportOverflow) {
  auto loop_with = [](int statements) {
    std::string source = "x: 0;\nwhile (x) {\n";
    for (int i = 0; i < statements; ++i) source += "x = 1000;\n";
    return source + "}";
  };
  EXPECT_EQ(compile_errors(loop_with(100)), "");
  EXPECT_NE(compile_errors(loop_with(9000)).find("XCE1027"), std::string::npos);
}

}  // namespace
