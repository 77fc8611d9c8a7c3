// A started runtime plus helpers for building and reading containers of Ints
// and strings.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/library/array.h"
#include "runtime/library/array_methods.h"
#include "runtime/library/container_hooks.h"
#include "runtime/vm/exception_object.h"
#include "runtime/library/container_text.h"
#include "runtime/library/map.h"
#include "runtime/text/string_value.h"
#include "runtime_fixture.h"

class ContainerTest : public RuntimeTest {
 protected:
  // Resets the container hooks while the runtime is still up, so hooks a test installs do not
  // carry into the next test.
  void TearDown() override {
    reset_container_hooks();
    RuntimeTest::TearDown();
  }

  static ScriptValue I(int32_t i) { return ScriptValue::from_int(i); }
  static ScriptValue S(const char* text) { return ScriptString::make(text); }

  static ScriptValue ints(std::initializer_list<int32_t> values) {
    ScriptValue a = new_array(0);
    // Each Int is appended to the new array in order, so ints({1, 2}) reads back through ints_of
    // as {1, 2}.
    for (int32_t v : values) array_of(a)->push_back(I(v));
    return a;
  }
  static std::vector<int32_t> ints_of(const ScriptValue& array) {
    std::vector<int32_t> out;
    const Array* a = array_of(array);
    // Every element is read with as_int, so this expects an array of Ints only.
    for (int32_t i = 0; i < a->length(); ++i) out.push_back(a->elements[i].as_int());
    return out;
  }
  static std::string text(const ScriptValue& string) { return std::string(string_view_of(string)); }
  static std::string to_s(const ScriptValue& value) {
    std::string out;
    write_text_of(out, value);
    return out;
  }
  // Pending error key, cleared for the next step.
  static std::string take_error() {
    // Clears only when a key is pending; with none it returns the empty key and changes nothing.
    std::string key = pending_key();
    if (!key.empty()) clear_pending();
    return key;
  }
  // Message of the pending exception ("" when none), cleared likewise.
  static std::string take_error_message() {
    Interpreter* in = current_interpreter();
    if (!in->exception_pending()) return "";
    // Reads the message field of the pending ExceptionObject as text before clearing, because
    // clearing drops the exception.
    std::string message = text(ExceptionObject::of(in->pending_exception)->message);
    clear_pending();
    return message;
  }
};
