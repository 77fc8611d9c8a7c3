// Texts used as patterns in a loop that runs only the per-frame collection
// step: memory must stay flat, since a game may never run a full collection
// between scene changes.
#include <string>

#include "codegen_fixture.h"
#include "tests/runtime/string_fixture.h"

namespace {

class PatternGarbageTest : public CodegenTest {
 protected:
  void SetUp() override {
    PlatformSetting setting;
    setting.allocator_lib = &allocator_;
    start_runtime(setting);
  }

  // Calls the loop function with n and gives its Int result.
  static int32_t call_loop(const ScriptValue& loop, int32_t n) {
    Interpreter* in = begin_call();
    in->add_argument(ScriptValue::from_int(n));
    invoke_value(loop, in);
    ScriptValue result = in->result_at(0);
    EXPECT_FALSE(in->exception_pending());
    return result.is_int() ? result.int_bits() : -1;
  }

  CountingAllocatorLib allocator_;
};

// One loop splits on a short separator (converted once and reused), on a
// separator longer than any cached text (converted on every call) and on a
// character set made on every call, whose compiled form tests the set
// itself; none may leave behind what the step cannot free.
TEST_F(PatternGarbageTest, SplitsWithCollectionStepsOnlyKeepMemoryFlat) {
  std::string long_separator(80, '-');
  std::string source = "sep: \"" + long_separator + "\";\n" +
                       "line: \"a\" ~ sep ~ \"bb\" ~ sep ~ \"ccc\";\n"
                       "return fun(n) {\n"
                       "    total: 0;\n"
                       "    for (i: 0; i < n; ++i) {\n"
                       "        \"a,bb,ccc\".split(\",\") { |s| total += s.length; }\n"
                       "        line.split(sep) { |s| total += s.length; }\n"
                       "        \"a;b\".split(xpat::set(\",;\")) { |s| total += s.length; }\n"
                       "        if (\"key=value\".match(\"=\") === null) total -= 1000;\n"
                       "        gc();\n"
                       "    }\n"
                       "    return total;\n"
                       "};\n";
  ScriptValue unit = compile_source(source, ScriptString::make("t.xylo"));
  ASSERT_TRUE(unit.truthy());
  Interpreter* in = begin_call();
  invoke_value(unit, in);
  ScriptValue loop = in->result_at(0);
  ASSERT_FALSE(in->exception_pending());

  EXPECT_EQ(call_loop(loop, 200), 200 * 14);  // warms every cache and pool
  uint32_t objects = runtime().objects.object_count();
  std::size_t bytes = allocator_.outstanding;
  EXPECT_EQ(call_loop(loop, 4000), 4000 * 14);
  EXPECT_LE(runtime().objects.object_count(), objects + 16);
  EXPECT_LE(allocator_.outstanding, bytes + 16 * 1024);
}

}  // namespace
