// The embedded builtin scripts as stored: every unit loads, the stored form
// round-trips exactly, and loading one inside a lookup leaves the state of
// the lookup's caller alone.
#include <set>
#include <string>
#include <vector>

#include "codegen_fixture.h"
#include "runtime/core/builtin_records.h"
#include "runtime/bind/builtin_script_blobs.h"
#include "runtime/code/code_packing.h"
#include "runtime/code/compile_interface.h"
#include "runtime/vm/error.h"
#include "runtime/object/lookup_cache.h"
#include "runtime/vm/native.h"

namespace {

class BuiltinScriptLoading : public CodegenTest {
 protected:
  // The unit's first result as text, or the key of what it raised.
  static std::string run_unit(const ScriptValue& unit) {
    Interpreter* in = begin_call();
    invoke_value(unit, in);
    ScriptValue result = in->result_at(0);
    if (in->exception_pending()) {
      std::string key = "raised " + pending_key();
      clear_pending();
      return key;
    }
    return text_of(result);
  }
};

TEST_F(BuiltinScriptLoading, EveryEmbeddedUnitLoadsAsACode) {
  std::set<std::string> names;
  for (const BuiltinScriptBlob& blob : builtin_script_blobs()) {
    names.insert(blob.class_name);
    ScriptValue code = load_compiled_from_memory(blob.bytes, blob.size);
    EXPECT_NE(Code::of(code), nullptr) << blob.class_name;
    EXPECT_EQ(pending_key(), "") << blob.class_name;
  }
  const std::set<std::string> expected = {"Bool",    "Null",         "String",  "Int",      "Float",
                                          "Class",   "Stream",       "Debug",   "Iterator", "CompileError",
                                          "Builtin", "XpatOperator", "Element", "Xpat"};
  EXPECT_EQ(names, expected);
}

// Loading a stored unit and storing it again gives the same bytes: nothing
// is lost or reordered on the way, the source name included.
TEST_F(BuiltinScriptLoading, StoredUnitsRoundTripExactly) {
  for (const BuiltinScriptBlob& blob : builtin_script_blobs()) {
    ScriptValue code = load_compiled_from_memory(blob.bytes, blob.size);
    std::vector<uint8_t> again = pack_code_unit(code);
    EXPECT_EQ(again, std::vector<uint8_t>(blob.bytes, blob.bytes + blob.size)) << blob.class_name;
  }
}

// Compile, pack, load and run: the loaded unit computes what the compiled
// one does, and packs to the same bytes.
TEST_F(BuiltinScriptLoading, CompiledPackedAndLoadedUnitsRunTheSame) {
  const char* sources[] = {
      "return 1 + 2 * 3;",
      "fun f(n) { return n < 2 ? n : f(n - 1) + f(n - 2); } return f(12);",
      "class P { _x: 2; get() { return _x * 10; } } return P().get(), \"text\", [1: 2.5];",
      "g: fiber() { yield 1; yield 2; }; return g(), g();",
      "try { throw 5; } catch (e) { return e + 1; }",
  };
  for (const char* source : sources) {
    ScriptValue compiled = compile_source(source, ScriptString::make("tool/temp/in.xylo"));
    ASSERT_TRUE(compiled.truthy()) << source;
    std::vector<uint8_t> packed = pack_code_unit(compiled);
    ASSERT_FALSE(packed.empty()) << source;
    ScriptValue loaded = load_compiled_from_memory(packed.data(), uint32_t(packed.size()));
    ASSERT_NE(Code::of(loaded), nullptr) << source;
    EXPECT_EQ(pack_code_unit(loaded), packed) << source;
    EXPECT_EQ(run_unit(loaded), run_unit(compiled)) << source;
  }
}

// An exception pending when a lookup loads a script is still the pending
// one afterwards, and the class has its members all the same.
TEST_F(BuiltinScriptLoading, APendingExceptionSurvivesALookupThatLoadsAScript) {
  Interpreter* in = current_interpreter();
  raise_error_on(in, "RuntimeError", "", {{"message", ScriptString::from_literal("unrelated")}});
  ASSERT_TRUE(in->exception_pending());
  ScriptValue pending = in->pending_exception;
  int32_t access = -1;
  ScriptValue times = *cached_lookup(host_class(&class_record_Int)->value(), ScriptIdentifier("times"), &access);
  EXPECT_GE(access, 0);
  EXPECT_TRUE(times.truthy());
  ASSERT_TRUE(in->exception_pending());
  EXPECT_TRUE(ScriptValue::raw_equal(in->pending_exception, pending));
  clear_pending();
}

// With no exception pending, loading leaves none behind.
TEST_F(BuiltinScriptLoading, LoadingLeavesNothingPending) {
  for (HostClassRecord* record : {&class_record_Bool, &class_record_Null, &class_record_Debug}) {
    int32_t access = -1;
    cached_lookup(host_class(record)->value(), ScriptIdentifier("no_such_member"), &access);
    EXPECT_LT(access, 0);
    EXPECT_EQ(pending_key(), "");
    EXPECT_FALSE(current_interpreter()->exception_pending());
  }
}

}  // namespace
