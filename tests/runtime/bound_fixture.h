// Reaching library members the way scripts do: looked up on the class of the
// receiver (or on a namespace class itself), then called with a receiver.
#pragma once
#include <string>
#include <vector>

#include "assembler.h"
#include "runtime/object/lookup_cache.h"
#include "runtime/vm/native.h"
#include "runtime/core/runtime_roots.h"
#include "runtime/text/string_value.h"
#include "runtime_fixture.h"

class BoundTest : public RuntimeTest {
 protected:
  // A member of a class's own table (namespaces: `builtin`, `filesystem`).
  static ScriptValue own_member(const ScriptValue& space, const char* name) {
    Class* c = Class::of(space);
    MemberEntry* e = c ? c->members.find(id(name), undefined_value) : nullptr;
    return e ? c->values[int32_t(e->index)] : ScriptValue::undefined();
  }
  static ScriptValue builtin(const char* name) { return own_member(runtime_roots().builtin, name); }

  // The member a lookup on the class itself finds (bound on first miss).
  static ScriptValue class_member(const ScriptValue& klass, const char* name) {
    int32_t access = -1;
    return *cached_lookup(klass, id(name), &access);
  }
  // The member a call on `target` finds (its class's, inherited included).
  static ScriptValue member(const ScriptValue& target, const char* name) {
    int32_t access = -1;
    return *cached_lookup(class_of(target)->value(), id(name), &access);
  }
  static ScriptValue keyed(const ScriptValue& target, const char* name, const ScriptValue& key_class) {
    int32_t access = -1;
    return *cached_lookup2(class_of(target)->value(), id(name), key_class, &access);
  }
  static ScriptValue send(const ScriptValue& target, const char* name, std::initializer_list<ScriptValue> args = {}) {
    return call_on(target, member(target, name), args);
  }
  // All `need` results of a member call.
  static std::vector<ScriptValue> send_n(const ScriptValue& target, const char* name,
                                         std::initializer_list<ScriptValue> args, int need) {
    ScriptValue callee = member(target, name);
    Interpreter* in = begin_call_n(need);
    in->frame->self = target;
    for (const ScriptValue& a : args) in->add_argument(a);
    invoke_value(callee, in);
    in->take_results();
    std::vector<ScriptValue> results;
    for (int i = 0; i < need; ++i) results.push_back(in->reg(in->result_register + i));
    return results;
  }
  // Calls a builtin class by name.
  static ScriptValue make(const char* class_name, std::initializer_list<ScriptValue> args = {}) {
    return call_with(builtin(class_name), args)[0];
  }
  // The key of the error the last call left pending, cleared.
  static std::string take_error() {
    std::string key = pending_key();
    if (!key.empty()) clear_pending();
    return key;
  }
  static std::string text(const ScriptValue& v) { return std::string(string_view_of(v)); }
  static ScriptValue S(const char* s) { return ScriptString(s); }
  static ScriptValue I(int32_t i) { return ScriptValue::from_int(i); }
  static ScriptValue F(float f) { return ScriptValue::from_float(f); }
  static ScriptValue class_value(HostClassRecord* record) { return host_class(record)->value(); }
};
