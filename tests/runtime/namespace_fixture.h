// Calling the members of a namespace class (`math`, `builtin`) the way a
// script reaches them: a cached lookup on the class, then a call with the
// class object as `self`.
#pragma once
#include <initializer_list>

#include "assembler.h"
#include "runtime/object/lookup_cache.h"
#include "runtime_fixture.h"

class NamespaceTest : public RuntimeTest {
 protected:
  static ScriptValue member_of(HostClassRecord* record, const char* name) {
    int32_t access = 0;
    return *cached_lookup(host_class(record)->value(), id(name), &access);
  }
  static ScriptValue call(HostClassRecord* record, const char* name, std::initializer_list<ScriptValue> args = {}) {
    ScriptValue member = member_of(record, name);
    return call_on(host_class(record)->value(), member, args);
  }
  static ScriptValue I(int32_t v) { return ScriptValue::from_int(v); }
  static ScriptValue F(float v) { return ScriptValue::from_float(v); }
  // Values compared as the machine compares identity: type and bits.
  static bool same(const ScriptValue& a, const ScriptValue& b) { return ScriptValue::raw_equal(a, b); }
};
