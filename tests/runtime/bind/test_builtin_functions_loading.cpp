/*
 * Tests Builtin's loading functions against a fake loader table that logs each call, and tests
 * open against a real temporary directory. The fakes write to g_log and g_seen, which SetUp points
 * at the fixture's members and TearDown clears after installing an empty loader, so each test
 * starts without a loader. Instead of compiled code the fakes give back a native descriptor,
 * note_arguments, so running a loaded unit records the argument counts it received.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "namespace_fixture.h"
#include "runtime/core/builtin_records.h"
#include "runtime/bind/bind.h"
#include "runtime/code/code_loading.h"
#include "runtime/io/file_stream.h"
#include "runtime/host/filesystem_lib.h"
#include "runtime/core/runtime.h"
#include "runtime/text/string_value.h"

namespace {

// What the stand-in loader was asked, and what it answers.
struct LoaderLog {
  // One entry per fake call, in the order made, as the call's name followed by its text arguments.
  std::vector<std::string> calls;
  ScriptValue unit;  // the Code compile_file and eval_compile give
  ScriptValue eval_result;
  // Keeps this initial value unless eval_at_level ran.
  int32_t eval_level = -100;
};
// The fakes are plain functions, so they reach the fixture's log only through this pointer, which
// SetUp sets.
LoaderLog* g_log = nullptr;

// A non-string logs as "?", which the eval test expects for a call with no argument.
std::string text_of(const ScriptValue& v) { return v.is_string() ? std::string(string_view_of(v)) : "?"; }

ScriptValue fake_compile(const ScriptValue& source, const ScriptValue& name) {
  g_log->calls.push_back("compile " + text_of(source) + " " + text_of(name));
  return g_log->unit;
}
ScriptValue fake_compile_file(const ScriptValue& path) {
  g_log->calls.push_back("compile_file " + text_of(path));
  // The path "missing" gives null, which stands for a file that yields no unit.
  return text_of(path) == "missing" ? ScriptValue() : g_log->unit;
}
ScriptValue fake_eval_compile(const ScriptValue& source) {
  g_log->calls.push_back("eval_compile " + text_of(source));
  // A non-string or the source "bad" gives null; every other source gives the unit.
  return !source.is_string() || text_of(source) == "bad" ? ScriptValue() : g_log->unit;
}
ScriptValue fake_require_source(const ScriptValue& name) {
  g_log->calls.push_back("require_source " + text_of(name));
  return g_log->unit;
}
ScriptValue fake_require(const ScriptValue& name) {
  g_log->calls.push_back("require " + text_of(name));
  // The fake gives 42 instead of a unit, so the test can see that require's result passes straight
  // through.
  return ScriptValue::from_int(42);
}
ScriptValue fake_eval_at_level(const ScriptValue& code, int32_t level) {
  g_log->calls.push_back(code.is_null() ? "eval_at_level null" : "eval_at_level");
  g_log->eval_level = level;
  return g_log->eval_result;
}

// What `load` runs in place of a compiled unit: a native that notes the
// arguments it was called with and returns the first.
struct SeenCall {
  // -1 in both counts means note_arguments never ran.
  int32_t ordered = -1;
  int32_t named = -1;
  ScriptValue named_value;
};
SeenCall* g_seen = nullptr;

void note_arguments(NativeCallArgs* a) {
  Interpreter* in = a->interpreter;
  // Records the frame's positional and named argument counts as the unit sees them.
  g_seen->ordered = in->frame->ordered;
  g_seen->named = in->frame->named;
  // Reads the named argument "k", or undefined if it is absent.
  g_seen->named_value = in->named_argument(ScriptIdentifier("k"), ScriptValue::undefined());
  // Gives back the first argument, so the result of load shows which argument reached the unit
  // first.
  a->result = in->argument(0);
}

class BuiltinLoading : public NamespaceTest {
 protected:
  void SetUp() override {
    NamespaceTest::SetUp();
    g_log = &log_;
    g_seen = &seen_;
    // load runs this native wherever a compiled unit would run.
    log_.unit = descriptor_value(&binding::Raw<&note_arguments>::descriptor);
  }
  void TearDown() override {
    // An empty table goes in before the pointers are cleared, so no later test reaches a fake
    // through a null g_log.
    install_code_loading({});
    g_log = nullptr;
    g_seen = nullptr;
    log_ = LoaderLog();
    seen_ = SeenCall();
    NamespaceTest::TearDown();
  }
  static void install_fakes() {
    CodeLoading fakes;
    fakes.compile = fake_compile;
    fakes.compile_file = fake_compile_file;
    fakes.eval_compile = fake_eval_compile;
    fakes.require_source = fake_require_source;
    fakes.require = fake_require;
    fakes.eval_at_level = fake_eval_at_level;
    install_code_loading(fakes);
  }
  static ScriptValue builtin(const char* name, std::initializer_list<ScriptValue> args = {}) {
    return call(&class_record_Builtin, name, args);
  }
  static ScriptValue S(const char* s) { return ScriptString(s); }
  // A Code, which `eval` runs without compiling.
  static ScriptValue code_unit() {
    // One top-level function at word 0 with no variables and no parameters; finish appends the
    // closing raise.
    Assembler as;
    as.function(0, 0, 0, 0, 0);
    return as.finish();
  }

  LoaderLog log_;
  SeenCall seen_;
};

TEST_F(BuiltinLoading, WithoutALoaderTheMembersSaySo) {
  // Without a loader each member raises the same key with the UnsupportedError class;
  // clear_pending between calls lets each check see only its own error.
  const char* names[] = {"compile_file", "eval_compile", "require_source", "require", "load"};
  for (const char* name : names) {
    builtin(name, {S("x")});
    EXPECT_EQ(pending_key(), "XRE1015") << name;
    EXPECT_EQ(current_interpreter()->pending_error_class, "UnsupportedError") << name;
    clear_pending();
  }
  builtin("compile", {S("1"), S("x")});
  EXPECT_EQ(pending_key(), "XRE1015");
  clear_pending();
  builtin("eval", {S("1")});
  EXPECT_EQ(pending_key(), "XRE1015");
}

TEST_F(BuiltinLoading, CompileMembersPassTheirArgumentsOn) {
  install_fakes();
  EXPECT_TRUE(same(builtin("compile", {S("1 + 1"), S("a.xylo")}), log_.unit));
  EXPECT_TRUE(same(builtin("compile_file", {S("b.xylo")}), log_.unit));
  EXPECT_TRUE(same(builtin("eval_compile", {S("2")}), log_.unit));
  EXPECT_TRUE(same(builtin("require_source", {S("mod")}), log_.unit));
  EXPECT_TRUE(same(builtin("require", {S("mod")}), I(42)));
  const std::vector<std::string> expected = {"compile 1 + 1 a.xylo", "compile_file b.xylo", "eval_compile 2",
                                             "require_source mod", "require mod"};
  EXPECT_EQ(log_.calls, expected);
  EXPECT_EQ(pending_key(), "");
}

TEST_F(BuiltinLoading, NamesMustBeStrings) {
  install_fakes();
  // open does not use the loader but checks its name the same way.
  const char* names[] = {"compile_file", "require_source", "require", "load", "open"};
  for (const char* name : names) {
    builtin(name, {I(1)});
    EXPECT_EQ(pending_key(), "XRE1001") << name;
    clear_pending();
  }
  builtin("compile", {S("x"), I(1)});
  EXPECT_EQ(pending_key(), "XRE1001");
  // No fake was called, so the type checks run before the loader is reached.
  EXPECT_TRUE(log_.calls.empty());
}

TEST_F(BuiltinLoading, LoadRunsTheUnitWithTheFurtherArguments) {
  install_fakes();
  // The path is consumed, which leaves 2 positional and 0 named arguments; the unit returns the
  // first one, 7.
  EXPECT_TRUE(same(builtin("load", {S("m.xylo"), I(7), S("b")}), I(7)));
  EXPECT_EQ(seen_.ordered, 2);
  EXPECT_EQ(seen_.named, 0);
  // With no further arguments the unit sees 0 positional arguments and returns undefined.
  EXPECT_TRUE(builtin("load", {S("m.xylo")}).is_undefined());
  EXPECT_EQ(seen_.ordered, 0);
  // Named arguments go on by name.
  Interpreter* in = begin_call();
  in->frame->self = host_class(&class_record_Builtin)->value();
  in->add_argument(S("m.xylo"));
  in->add_argument(I(1));
  in->add_named_argument(id("k"), I(9));
  invoke_value(member_of(&class_record_Builtin, "load"), in);
  EXPECT_TRUE(same(in->result_at(0), I(1)));
  // The path is consumed again, so the unit sees 1 positional argument and the named k = 9.
  EXPECT_EQ(seen_.ordered, 1);
  EXPECT_EQ(seen_.named, 1);
  EXPECT_TRUE(same(seen_.named_value, I(9)));
  // A file that gives no unit runs nothing.
  seen_ = SeenCall();
  EXPECT_TRUE(builtin("load", {S("missing"), I(1)}).is_undefined());
  // No unit came back, so note_arguments never ran and the count stays at -1.
  EXPECT_EQ(seen_.ordered, -1);
  // Four compile_file calls in all: the three earlier loads plus this one.
  EXPECT_EQ(log_.calls.size(), 4u);
  EXPECT_EQ(pending_key(), "");
}

TEST_F(BuiltinLoading, EvalTakesACodeOrCompilesTheSource) {
  install_fakes();
  log_.eval_result = I(5);
  EXPECT_TRUE(same(builtin("eval", {code_unit()}), I(5)));
  EXPECT_EQ(log_.eval_level, 1);  // depth 0 is eval's caller, one below eval itself
  EXPECT_EQ(log_.calls, std::vector<std::string>{"eval_at_level"});
  // An explicit depth 2 becomes level 3, one more than given.
  builtin("eval", {S("x + 1"), I(2)});
  EXPECT_EQ(log_.eval_level, 3);
  // 1.9 becomes the Int 1, and one more gives level 2.
  builtin("eval", {code_unit(), F(1.9f)});  // the depth is converted to an Int
  EXPECT_EQ(log_.eval_level, 2);
  const std::vector<std::string> expected = {"eval_at_level", "eval_compile x + 1", "eval_at_level", "eval_at_level"};
  EXPECT_EQ(log_.calls, expected);
}

TEST_F(BuiltinLoading, EvalGivesUndefinedForNoCodeOrANegativeDepth) {
  install_fakes();
  log_.eval_result = I(5);
  // A negative depth gives undefined without calling eval_at_level, as the expected log shows.
  EXPECT_TRUE(builtin("eval", {code_unit(), I(-1)}).is_undefined());
  // "bad" compiles to null, so nothing runs.
  EXPECT_TRUE(builtin("eval", {S("bad")}).is_undefined());
  // With no argument, the source logs as "?" and compiles to null.
  EXPECT_TRUE(builtin("eval", {}).is_undefined());
  const std::vector<std::string> expected = {"eval_compile bad", "eval_compile ?"};
  EXPECT_EQ(log_.calls, expected);
  EXPECT_EQ(pending_key(), "");
}

// --- open -----------------------------------------------------------------------

class BuiltinOpen : public BuiltinLoading {
 protected:
  void SetUp() override {
    BuiltinLoading::SetUp();
    // mkdtemp replaces the trailing XXXXXX in place, so the string's buffer must be writable and
    // end in exactly that pattern.
    std::string pattern = (std::filesystem::temp_directory_path() / "pitvane-open-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // open goes through the runtime's filesystem object, which here is the fixture's own.
    runtime().filesystem = &files_;
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing during teardown.
    std::filesystem::remove_all(root_, ignored);
    BuiltinLoading::TearDown();
  }
  std::string path(const char* name) const { return root_ + "/" + name; }

  std::string root_;
  xylo::WinFilesystemLib files_;
};

TEST_F(BuiltinOpen, OpensForReadingByDefault) {
  // The temporary ofstream is flushed and closed at the end of this statement, before open reads
  // the file.
  std::ofstream(path("in.txt"), std::ios::binary) << "hello";
  ScriptValue stream = builtin("open", {ScriptString(path("in.txt").c_str())});
  Stream* s = as_stream(stream);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::string(string_view_of(s->get_s_all())), "hello");
  s->close();
  EXPECT_EQ(pending_key(), "");
}

TEST_F(BuiltinOpen, OpensWithTheGivenMode) {
  ScriptValue stream = builtin("open", {ScriptString(path("out.txt").c_str()), S("w")});
  Stream* s = as_stream(stream);
  ASSERT_NE(s, nullptr);
  s->write("abc", 3);
  s->close();
  // Read back after close, so the write has reached the file.
  std::ifstream in(path("out.txt"), std::ios::binary);
  std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(contents, "abc");
}

TEST_F(BuiltinOpen, AMissingFileRaisesAndGivesNull) {
  ScriptValue name = ScriptString(path("nothing.txt").c_str());
  EXPECT_TRUE(builtin("open", {name}).is_undefined());  // the call raised
  EXPECT_EQ(pending_key(), "XRE1032");
  EXPECT_EQ(current_interpreter()->pending_error_class, "RuntimeError");
  // The exception's text must include the path that failed.
  ScriptValue message = send_value(current_interpreter()->take_exception(), id("to_s"));
  EXPECT_NE(std::string(string_view_of(message)).find(path("nothing.txt")), std::string::npos);
}

}  // namespace
