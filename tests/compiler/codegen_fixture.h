// Compiling sources with the code generator and running them in a started
// runtime; results and errors in printed form.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compile_driver.h"
#include "runtime/code/code.h"
#include "runtime/library/container_text.h"
#include "runtime/text/string_value.h"
#include "runtime/xpat/xpat_executor.h"
#include "tests/runtime/runtime_fixture.h"

class CodegenTest : public RuntimeTest {
 protected:
  // The first result of running the compiled source as text, or
  // "compile error" / "raised KEY" when it does not get that far.
  static std::string run(std::string_view source) {
    ScriptValue unit = compile_source(source, ScriptString::make("t.xylo"));
    if (!unit.truthy()) {
      clear_pending();
      return "compile error";
    }
    Interpreter* in = begin_call();
    invoke_value(unit, in);
    ScriptValue result = in->result_at(0);
    if (in->exception_pending()) {
      std::string key = pending_key();
      clear_pending();
      return "raised " + key;
    }
    return text_of(result);
  }

  // The first result of running the compiled source, or undefined (with
  // a failure) when it does not compile or raises.
  static ScriptValue value_returned(std::string_view source) {
    ScriptValue unit = compile_source(source, ScriptString::make("t.xylo"));
    EXPECT_TRUE(unit.truthy()) << source;
    if (!unit.truthy()) {
      clear_pending();
      return ScriptValue::undefined();
    }
    Interpreter* in = begin_call();
    invoke_value(unit, in);
    ScriptValue result = in->result_at(0);
    EXPECT_FALSE(in->exception_pending()) << source;
    clear_pending();
    return result;
  }

  static std::string text_of(const ScriptValue& value) {
    if (value.is_undefined()) return "undefined";
    if (value.is_null()) return "null";
    std::string out;
    write_text_of(out, value);
    return out;
  }

  // "line:key" for each error a source leaves, "" when it compiles.
  static std::string compile_errors(std::string_view source) {
    ScriptValue executor = StreamExecutor::make_from_text(source, ScriptString::make("t.xylo"));
    ScriptValue unit = compile_executor(executor, ScriptString::make("t.xylo"));
    if (unit.truthy()) return "";
    clear_pending();
    Executor* e = Executor::from_value(executor);
    std::string out;
    for (int32_t i = 0; i < e->error_count(); ++i) {
      if (!out.empty()) out += ' ';
      out += std::to_string(e->error(i).line) + ":" + std::string(string_view_of(e->error(i).key));
    }
    return out;
  }
};
