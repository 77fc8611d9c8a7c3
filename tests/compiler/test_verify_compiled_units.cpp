// Every unit the compiler makes of the scripts in the tree passes the
// verifier, directly and after a trip through the serialised form, so the
// checks never refuse what our own compiler emits.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "codegen_fixture.h"
#include "runtime/code/code_verifier.h"
#include "runtime/io/memory_stream.h"
#include "runtime/io/pointer_stream.h"
#include "runtime/io/value_serializer.h"

namespace {

namespace fs = std::filesystem;

using VerifyCompiledUnits = CodegenTest;

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<fs::path> files_under(const char* directory, const char* extension) {
  std::vector<fs::path> found;
  fs::path root = fs::path(PITVANE_SOURCE_DIR) / directory;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && (!*extension || entry.path().extension() == extension))
      found.push_back(entry.path());
  return found;
}

ScriptValue read_back(const ScriptValue& unit) {
  ScriptValue out = new_memory_stream();
  serialize_value(*as_stream(out), unit);
  ScriptValue bytes = as_memory_stream(out)->to_s();
  ScriptValue in =
      new_pointer_stream(reinterpret_cast<const uint8_t*>(string_chars(bytes)), uint32_t(string_data_size(bytes)));
  return deserialize_value(*as_stream(in));
}

TEST_F(VerifyCompiledUnits, EveryScriptInTheTreeCompilesToAVerifiedUnit) {
  int compiled = 0;
  for (const char* directory :
       {"tests/scripts", "runtime/bind/scripts", "bench/lang", "fuzz/corpus/compile", "fuzz/corpus/run"}) {
    for (const fs::path& path : files_under(directory, ".xylo")) {
      ScriptValue unit = compile_source(file_text(path), ScriptString::make(path.filename().c_str()));
      if (!unit.truthy()) {
        clear_pending();  // the scripts that test compile errors
        continue;
      }
      ++compiled;
      EXPECT_TRUE(verify_code(*Code::of(unit))) << path;
      ScriptValue back = read_back(unit);
      EXPECT_NE(Code::of(back), nullptr) << path << " " << pending_key();
      clear_pending();
    }
  }
  EXPECT_GE(compiled, 50);
}

// The first result of running a unit, as text, or "raised KEY".
std::string result_of(const ScriptValue& unit) {
  Interpreter* in = begin_call();
  invoke_value(unit, in);
  ScriptValue result = in->result_at(0);
  if (in->exception_pending()) {
    std::string key = in->pending_error_key;
    in->clear_exception();
    return "raised " + key;
  }
  std::string out;
  write_text_of(out, result);
  return out;
}

// Control-flow shapes that keep values, try records and scopes on the
// machine's stacks in unusual orders; each must verify after the round trip
// and run there exactly as compiled.
TEST_F(VerifyCompiledUnits, UnusualControlFlowVerifiesAndRunsTheSameAfterReading) {
  const char* const sources[] = {
      "f: fun() { try { return 1, 2; } finally { x: 3; } }; a, b: f(); return a + b;",
      "r: []; for (i: 0; i < 4; ++i) { try { if (i == 1) continue; if (i == 3) break; r.push_back(i); } "
      "finally { r.push_back(-i); } } return r;",
      "f: fun(v) { try { throw v; } catch (e) { try { return e; } finally { } } finally { } }; return f(7);",
      "f: fun(v) { switch (v) { case (1) return 1; case (2, 3) return 2; default return 3; } }; "
      "return [f(1), f(3), f(9)];",
      "r: []; try { switch (2) { case (2) try { r.push_back(2); } finally { r.push_back(0); } } } finally { "
      "switch (1) { case (1) r.push_back(1); } } return r;",
      "f: fun() { try { throw 1; } catch (e) { y: (1 / 0) catch (e2) 5; return y; } }; return f();",
      "r: []; 2 { try { try { throw it; } finally { r.push_back(it); } } catch (e) { r.push_back(e); } } return r;",
      "class A { m: 1; class B { n: 2; } } return 1;",
      "f: fiber() { try { yield 1; yield 2; } finally { } }; return f() + f();",
      "f: fun(a, b: 5) { return a + b; }; return f(1) + f(1, 2);",
      "r: []; for (i: 0; i < 3; ++i) { try { throw i; } catch (e) { r.push_back(i); } finally { break; } } "
      "return r;",
      "r: []; try { throw 1; } catch (e) { for (i: 0; i < 3; ++i) { try { } finally { continue; } } "
      "r.push_back(2); } return r;",
      "f: fun() { for (i: 0; i < 2; ++i) { try { return 1, 2; } finally { break; } } return 3, 4; }; "
      "a, b: f(); return a + b;",
      "f: fun() { for (i: 0; i < 2; ++i) { try { try { } finally { return 5; } } finally { } } }; return f();",
      "n: 0; l: for (i: 0; i < 3; ++i) { for (j: 0; j < 3; ++j) { try { ++n; } finally { "
      "try { if (j == 1) throw j; } finally { if (j == 1) break l; } } } } return n;",
      // Small-operand instructions and conditions that branch through
      // && || ! ?: without a Bool.
      "f: fun(n) { return n < 2 ? n : f(n - 1) + f(n - 2); }; "
      "g: fun(x) { return x > 3 && x <= 9 || !(x == 5) && 0 >= x ? x + 100 : x - 127; }; "
      "return [f(10), g(4), g(5), g(11), g(-128), g(0.5)];",
  };
  for (const char* source : sources) {
    ScriptValue unit = compile_source(source, ScriptString::make("t.xylo"));
    ASSERT_TRUE(unit.truthy()) << source;
    std::string expected = result_of(unit);
    ScriptValue back = read_back(unit);
    ASSERT_NE(Code::of(back), nullptr) << source;
    EXPECT_EQ(result_of(back), expected) << source;
    EXPECT_EQ(expected.rfind("raised", 0), std::string::npos) << source << " " << expected;
  }
}

// The seeds include units the reader fuzzer once crashed the machine with;
// each runs here as the fuzzer runs it, with a budget, so the sanitizer
// build sees the fault again if it comes back. Seeds named "code_refused_*"
// are hostile units the reader must refuse with its error instead.
TEST_F(VerifyCompiledUnits, TheSeedUnitsOfTheReaderFuzzerAreAcceptedAndRunSafelyOrRefused) {
  int units = 0, refused = 0;
  for (const fs::path& path : files_under("fuzz/corpus/deserialize", "")) {
    std::string bytes = file_text(path);
    if (bytes.rfind("xylo", 0) != 0) continue;
    ++units;
    ScriptValue in = new_pointer_stream(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
    ScriptValue unit = deserialize_value(*as_stream(in));
    if (path.filename().string().rfind("code_refused_", 0) == 0) {
      ++refused;
      EXPECT_EQ(Code::of(unit), nullptr) << path;
      EXPECT_EQ(pending_key(), "XRE1009") << path;
      clear_pending();
      continue;
    }
    EXPECT_NE(Code::of(unit), nullptr) << path << " " << pending_key();
    clear_pending();
    if (!Code::of(unit)) continue;
    Interpreter::instruction_budget = 100000;
    Interpreter* call = begin_call();
    invoke_value(unit, call);
    (void)call->result_at(0);
    Interpreter::instruction_budget = -1;
    clear_pending();
  }
  EXPECT_GE(units, 1);
  EXPECT_GE(refused, 1);
}

}  // namespace
