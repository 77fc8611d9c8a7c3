// Frames hold the variables of one scope; a Class is a Frame whose variables
// are its members. Both are generic objects (value type 16).
#pragma once
#include <cstdint>

#include "runtime/object/member_table.h"
#include "runtime/core/script_object.h"
#include "runtime/core/value_array.h"

struct ScopeRecord;
struct Code;

enum FrameFlags : uint16_t {
  CLASS_NATIVE = 1,
  CLASS_FINAL = 2,
  CLASS_SINGLETON = 4,
  CLASS_SETUP_RAN = 8,
  CLASS_BIND_RAN = 16,
  CLASS_BIND2_RAN = 32,
  CLASS_BORROWED_HOST = 0x40,
  CLASS_CONSTRUCTOR_DEFAULTS = 0x80,
  FRAME_OWNS_VALUES = 0x200,
  FRAME_VARIABLES_INDEXED = 0x400,
  FRAME_INLINE_VALUES = 0x800,  // the owned values are the Frame's own inline_values
};

constexpr uint16_t CODE_LEVEL = 500;
constexpr uint16_t LIB_LEVEL = 1000;

struct Frame : ScriptObject {
  ScriptValue outer;   // the enclosing Frame, Class or Code; null at first
  ScriptValue parent;  // the frame this one was made in
  ScriptValue code;    // the code unit whose records describe this scope
  const ScopeRecord* scope = nullptr;
  ValueArray values;
  MemberTable members;
  uint16_t level = 0;
  uint16_t flags = 0;
  // Where a captured scope of few variables keeps them once it is left:
  // most closures capture one or two, and then need no block of their own.
  static constexpr int32_t INLINE_VALUES = 2;
  ScriptValue inline_values[INLINE_VALUES];

  static const ScopeRecord empty_scope;

  void init_frame(const ScriptValue& parent_frame, const ScriptValue& code_unit, const ScopeRecord* scope_record);
  // A new Frame for a scope slot, registered, with no values yet.
  static ScriptValue make_for_scope();
  // The values of a captured scope being left, copied out of the registers.
  void keep_values(const ScriptValue* first, int32_t count);
  Code* code_unit() const { return code.is_null() ? nullptr : reinterpret_cast<Code*>(code.object()); }
  // Enters the scope's declared variables in the member table, once.
  void index_variables();
  bool set_variable(const ScriptValue& key, const ScriptValue& value);
  // Writes the value of the member `name` (no secondary key) in place;
  // false when there is none.
  bool store_member(const ScriptValue& name, const ScriptValue& value);
  // Keeps an outer of at least the new one's level; otherwise takes the new.
  void set_outer_link(const ScriptValue& new_outer);

  // Slots shared by frames and classes.
  static void visit_frame(ObjectHeader* object, int delta);
  static void release_frame(ObjectHeader* object);
  static const ScriptValue* frame_outer(ObjectHeader* object);
  static const ScriptValue* frame_find_member(ObjectHeader* object, const ScriptValue& primary,
                                              const ScriptValue& secondary, bool inherited, uint32_t* accessibility,
                                              bool* no_cache);
  static void frame_set_outer(ObjectHeader* object, const ScriptValue& outer_value);
  static const OpsTable ops;

  // The level of any scope-like object (frames, classes, code); 0 otherwise.
  static uint16_t level_of(const ScriptValue& value);
};

// The identifier at `index` of a code unit's identifier table (undefined when
// out of range).
const ScriptValue& code_identifier(const Code* code, uint32_t index);
