// Script members of Debug (named "debug" in `builtin`) and HookInfo: the
// switches and hook slots the machine reads (vm/debug_hooks.h), and what a
// hook is told about where the machine is.
#include "runtime/bind/bind.h"
#include "runtime/bind/library_bindings.h"
#include "runtime/code/code.h"
#include "runtime/vm/debug_hooks.h"
#include "runtime/vm/debug_state.h"
#include "runtime/vm/function.h"

namespace {
// --- Debug ------------------------------------------------------------------

// The switches and hook slots are the machine's, one set for the whole
// runtime, so no member reads `self`.
void enable(const ScriptValue&) { debug_enable(); }
void disable(const ScriptValue&) { debug_disable(); }
void enable_force(const ScriptValue&, int32_t count) { debug_enable_force(count); }
int32_t disable_force(const ScriptValue&) { return debug_disable_force(); }
bool is_enabled(const ScriptValue&) { return debug_enabled(); }

// One getter and one setter a hook kind; setting arms or disarms the kind.
template <int32_t K>
ScriptValue hook_getter(const ScriptValue&) {
  return debug_hook_slot(K);
}
template <int32_t K>
void hook_setter(const ScriptValue&, const ScriptValue& hook) {
  set_debug_hook(K, hook);
}

// --- HookInfo ---------------------------------------------------------------

// Every reader answers for a value that is not a HookInfo too: null, 0 or
// UNKNOWN.
int32_t info_kind(const ScriptValue& self) { return HookInfo::of(self) ? HookInfo::of(self)->kind : 0; }
ScriptValue info_fun(const ScriptValue& self) { return HookInfo::of(self) ? HookInfo::of(self)->fun : ScriptValue(); }
ScriptValue info_exception(const ScriptValue& self) {
  return HookInfo::of(self) ? HookInfo::of(self)->exception : ScriptValue();
}
ScriptValue info_frame(const ScriptValue& self) {
  return HookInfo::of(self) ? HookInfo::of(self)->variables_frame : ScriptValue();
}
// Where the machine is, read from the function's unit: a native function has
// no line and no file.
int32_t info_lineno(const ScriptValue& self) {
  HookInfo* h = HookInfo::of(self);
  const Method* m = h ? as_script_function(h->fun) : nullptr;
  return m && m->code_unit() ? m->code_unit()->line_at(h->pc) : 0;
}
ScriptValue info_file_name(const ScriptValue& self) {
  HookInfo* h = HookInfo::of(self);
  const Method* m = h ? as_script_function(h->fun) : nullptr;
  return m && m->code_unit() ? m->code_unit()->source_name : predefined_identifier(ID_UNKNOWN);
}
ScriptValue info_fun_name(const ScriptValue& self) {
  HookInfo* h = HookInfo::of(self);
  const Method* m = h ? as_script_function(h->fun) : nullptr;
  return m ? m->name() : predefined_identifier(ID_UNKNOWN);
}
ScriptValue info_clone(const ScriptValue& self) { return copy_hook_info(HookInfo::of(self)); }
}  // namespace

void bind_debug_members(Class* klass) {
  bind<enable>(klass, "enable");
  bind<disable>(klass, "disable");
  bind<enable_force>(klass, "enable_force");
  bind<disable_force>(klass, "disable_force");
  bind<is_enabled>(klass, "is_enabled");
  bind<hook_getter<HOOK_BREAKPOINT>>(klass, "breakpoint_hook");
  bind<hook_getter<HOOK_CALL>>(klass, "call_hook");
  bind<hook_getter<HOOK_RETURN>>(klass, "return_hook");
  bind<hook_getter<HOOK_THROW>>(klass, "throw_hook");
  bind<hook_getter<HOOK_ASSERT>>(klass, "assert_hook");
  bind<hook_setter<HOOK_BREAKPOINT>>(klass, "set_breakpoint_hook");
  bind<hook_setter<HOOK_CALL>>(klass, "set_call_hook");
  bind<hook_setter<HOOK_RETURN>>(klass, "set_return_hook");
  bind<hook_setter<HOOK_THROW>>(klass, "set_throw_hook");
  bind<hook_setter<HOOK_ASSERT>>(klass, "set_assert_hook");
}

void bind_hook_info_members(Class* klass) {
  bind<info_kind>(klass, "kind");
  bind<info_fun>(klass, "fun");
  bind<info_exception>(klass, "exception");
  bind<info_frame>(klass, "variables_frame");
  bind<info_lineno>(klass, "lineno");
  bind<info_file_name>(klass, "file_name");
  bind<info_fun_name>(klass, "fun_name");
  bind<info_clone>(klass, "clone");
}
