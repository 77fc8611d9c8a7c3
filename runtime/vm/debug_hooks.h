// Debug hooks: script functions called at calls, returns, lines, throws,
// asserts and breakpoints, with a HookInfo describing where the machine is;
// and the stepping protocol of the breakpoint hook.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "runtime/core/script_object.h"

class Interpreter;

enum HookKind : int32_t {
  HOOK_BREAKPOINT = 0,
  HOOK_STEP_LINE = 1,
  HOOK_STEP_RETURN = 2,
  HOOK_STEP_CALL = 3,
  HOOK_LINE = 4,
  HOOK_RETURN = 5,
  HOOK_CALL = 6,
  HOOK_THROW = 7,
  HOOK_ASSERT = 8,
  HOOK_KINDS = 15,
};

struct HookInfo : ScriptObject {
  int32_t kind = 0;
  ScriptValue exception;
  ScriptValue variables_frame;
  ScriptValue fun;
  const uint16_t* pc = nullptr;
  Interpreter* interpreter = nullptr;

  static const OpsTable ops;
  static HookInfo* of(const ScriptValue& value);
};

// The hook slots; a truthy value arms its kind in the mask.
ScriptValue& debug_hook_slot(int32_t kind);
void set_debug_hook(int32_t kind, const ScriptValue& hook);

// A new HookInfo describing what `from` does, for a hook that keeps it past
// its call (the interpreter reuses its own); a blank one for null. Here,
// beside the release and visit slots, because all three list every field.
ScriptValue copy_hook_info(const HookInfo* from);

// Debugging is switched on by count, so nested debug::scope loops keep the
// hooks armed until the outermost ends; switching off keeps the armed mask
// aside for switching on again.
void debug_enable();
void debug_disable();
// Off whatever the count, as while a hook runs so that none fires inside
// it: the count it had, which debug_enable_force puts back.
int32_t debug_disable_force();
void debug_enable_force(int32_t count);

// Fires the hooks whose mask bits are set, in the order given.
void fire_hooks(Interpreter* in, const uint16_t* position, const ScriptValue& function,
                std::initializer_list<int32_t> kinds);

void release_debug_hooks();
