// Calling members of range and iteration values from native code, as the
// compiled `for` loops and operators will.
#pragma once
#include <string>
#include <vector>

#include "assembler.h"
#include "runtime/core/builtin_records.h"
#include "runtime/object/lookup_cache.h"
#include "runtime_fixture.h"

class RangeTest : public RuntimeTest {
 protected:
  static ScriptValue I(int32_t v) { return ScriptValue::from_int(v); }
  static ScriptValue F(float v) { return ScriptValue::from_float(v); }
  static ScriptValue S(const char* text) { return ScriptString::make(text); }

  static ScriptValue member(const ScriptValue& self, const char* name) {
    int32_t access;
    return *cached_lookup(class_of(self)->value(), id(name), &access);
  }
  // The first result of `name` sent to `self`.
  static ScriptValue send(const ScriptValue& self, const char* name, std::initializer_list<ScriptValue> args = {}) {
    return call_on(self, member(self, name), args);
  }
  // `need` results of `name` sent to `self`.
  static std::vector<ScriptValue> send_n(const ScriptValue& self, const char* name, int need,
                                         std::initializer_list<ScriptValue> args = {}) {
    Interpreter* in = begin_call_n(need);
    in->frame->self = self;
    for (const ScriptValue& a : args) in->add_argument(a);
    invoke_value(member(self, name), in);
    in->take_results();
    std::vector<ScriptValue> out;
    for (int i = 0; i < need; ++i) out.push_back(in->reg(in->result_register + i));
    return out;
  }
  // Calls a builtin class by its record.
  static ScriptValue construct(HostClassRecord& record, std::initializer_list<ScriptValue> args) {
    return call_with(host_class(&record)->value(), args)[0];
  }
  // The Ints a value yields through block_first / block_next.
  static std::vector<int32_t> ints_of(const ScriptValue& iterable, int limit = 100) {
    std::vector<int32_t> out;
    std::vector<ScriptValue> step = send_n(iterable, "block_first", 2);
    while (step[0].truthy() && int(out.size()) < limit) {
      out.push_back(step[1].as_int());
      step = send_n(step[0], "block_next", 2);
    }
    return out;
  }
  // The texts of the strings a value yields.
  static std::vector<std::string> strings_of(const ScriptValue& iterable, int limit = 100) {
    std::vector<std::string> out;
    std::vector<ScriptValue> step = send_n(iterable, "block_first", 2);
    while (step[0].truthy() && int(out.size()) < limit) {
      out.emplace_back(string_chars(step[1]), string_data_size(step[1]));
      step = send_n(step[0], "block_next", 2);
    }
    return out;
  }
};
