// Classes: member tables with accessibility, bases searched depth-first with
// the latest first, lazily bound native members, and construction.
#pragma once
#include "runtime/object/frame.h"
#include "runtime/core/host_class.h"

struct ClassRecord;

struct ClassNameInfo {
  ScriptValue constructor0;  // serves calling the class
  ScriptValue constructor1;  // serves s_new
  ScriptValue name;
};

struct Class : Frame {
  ClassNameInfo* name_info = nullptr;
  HostClassRecord* host_record = nullptr;
  Class** bases = nullptr;  // null-terminated, counted, latest first
  uint8_t reload_guard = 0;
  uint8_t lookups_untabled = 0;                // lookups by name while `resolved` is null
  uint16_t site_serial = 0;                    // order of making, wrapping: a site meeting many classes keys on it
  int32_t last_member = -1;                    // value index of the most recently defined member
  struct ResolvedMembers* resolved = nullptr;  // names looked up in the class, kept

  static const OpsTable ops;

  void init_class(HostClassRecord* record);
  static Class* of(const ScriptValue& value);  // the class in a class value, else null
  static bool is_class(const ObjectHeader* object);
  static bool is_autoloader(const ObjectHeader* object);
  ScriptValue value() { return ScriptValue::from_object(this); }

  // --- members ------------------------------------------------------------
  // Defines or, when redefinition is allowed, replaces; raises "XRE1011"
  // otherwise. Returns the stored value's address, or null on error.
  ScriptValue* define_member_checked(const ScriptValue& primary, const ScriptValue& value, const ScriptValue& secondary,
                                     uint32_t accessibility);
  void define_member_public(const ScriptValue& primary, const ScriptValue& value, const ScriptValue& secondary);
  void define_member(const ScriptValue& name, const ScriptValue& value);
  void define_at_index(uint32_t index, const ScriptValue& primary, const ScriptValue& value,
                       const ScriptValue& secondary, uint16_t member_flags);
  void define_or_reload(const ScriptValue& primary, const ScriptValue& value, const ScriptValue& secondary,
                        uint32_t accessibility);
  MemberEntry* find_member_own(const ScriptValue& primary, const ScriptValue& secondary);
  // The full lookup: own table (with the secondary key's bases, then Any),
  // lazy binding, bases depth-first, then Any. Address of undefined on a miss.
  const ScriptValue* find_member(const ScriptValue& primary, const ScriptValue& secondary, bool inherited,
                                 uint32_t* accessibility, bool* no_cache);
  ScriptValue find_key_of(const ScriptValue& value);
  ScriptValue name();

  // --- inheritance --------------------------------------------------------
  uint32_t base_count() const;
  bool has_base(const Class* base) const;
  void inherit(Class* base);
  bool inherit_checked(Class* base);  // raises and leaves the class as it was on refusal
  bool inherit_by_script(Class* base);
  bool inherits_from(const Class* other) const;
  bool has_native_ancestry() const;

  // --- native binding and construction ------------------------------------
  void run_setup_once();
  // 0 bind, 1 bind2, -1 both; whether a callback ran and finished. One that
  // reported a failure is undone (see report_failed_binding).
  bool run_bind_once(int which);
  void set_native_constructor(int slot, const ScriptValue& function);
  ScriptValue native_constructor(int slot);
  // Makes this class object its own class, inheriting the class it was
  // made an instance of.
  void make_singleton();
  // The same for an object made from a host class: the record and its
  // registry entry move to the singleton.
  void adopt_host_singleton();

  // --- slots ---------------------------------------------------------------
  static void visit_class(ObjectHeader* object, int delta);
  static void release_class(ObjectHeader* object);
  static const ScriptValue* class_find_member(ObjectHeader* object, const ScriptValue& primary,
                                              const ScriptValue& secondary, bool inherited, uint32_t* accessibility,
                                              bool* no_cache);
  static void class_define_member(ObjectHeader* object, const ScriptValue& primary, const ScriptValue& value,
                                  const ScriptValue& secondary, uint32_t accessibility);
  static void class_set_outer(ObjectHeader* object, const ScriptValue& outer_value);
  static void free_class(ObjectHeader* object);
  // Calling a class: a new instance, initialised.
  static void construct(ObjectHeader* object, Interpreter* in);

 private:
  const ScriptValue* find_member_local(const ScriptValue& primary, const ScriptValue& secondary,
                                       uint32_t* accessibility, bool* no_cache);
  const ScriptValue* find_member_walk(const ScriptValue& primary, const ScriptValue& secondary, bool inherited,
                                      uint32_t* accessibility, bool* no_cache);
  const ScriptValue* find_member_bound(const ScriptValue& primary, const ScriptValue& secondary,
                                       uint32_t* accessibility, bool* no_cache);
  void append_member(const ScriptValue& primary, const ScriptValue& value, const ScriptValue& secondary,
                     uint32_t accessibility);
  void member_defined(const ScriptValue& value);
  ClassNameInfo& ensure_name_info();
};

// AutoLoaders are classes with a lookup of their own. Inline: every lookup
// in a class's table of resolved members asks first.
inline bool Class::is_class(const ObjectHeader* object) {
  return object && object->type() == TYPE_OBJECT &&
         (object->ops->find_member == class_find_member || is_autoloader(object));
}

inline Class* Class::of(const ScriptValue& value) {
  if (value.type() != TYPE_OBJECT || !is_class(value.object())) return nullptr;
  return static_cast<Class*>(value.object());
}

// Reloads `old_class` in place from a new definition of it: new bases and
// members are merged, and live instances gain the new instance variables.
void reload_class(Class* old_class, Class* new_class);

// A new class object for a record (null for a script class), an instance of
// the `Class` class. Classes of records are also entered in the registry.
ScriptValue new_class(HostClassRecord* record);

// A plain script instance of `klass`, and the instance variables and
// initialisers of its class chain.
ScriptValue new_script_instance(Class* klass);
// Whether the value is such a plain instance: it holds no native object,
// whatever native class its class derives from.
bool is_plain_script_instance(const ScriptValue& value);
void init_instance_variables(Class* klass, const ScriptValue& instance);
void finish_singleton(Class* klass);

// The registry of native classes, keyed by their registration records.
// Its slots by record key, for the inline search (null: none yet).
struct HostClassSlots {
  Class* const* classes = nullptr;
  uint32_t count = 0;
};
extern HostClassSlots host_class_slots;
Class* host_class_slow(HostClassRecord* record);
inline Class* host_class(HostClassRecord* record) {
  uint32_t key = record->index;
  if (key < host_class_slots.count)
    if (Class* klass = host_class_slots.classes[key]) return klass;
  return host_class_slow(record);
}
Class* host_class_by_key(uint32_t key);
void host_registry_set(HostClassRecord* record, Class* klass);
void host_registry_release();

// Which record gives the class of a non-object value type (Int, String...).
void set_value_type_record(uint32_t type, HostClassRecord* record);

// The class of each non-object value type once resolved (null before, and
// always for host pointers, whose class depends on the pointer's tag):
// every method call on an Int, a String or an Array asks for it. Emptied
// whenever the registry or a type's record changes.
extern Class* value_type_classes[TYPE_COUNT];

// The class of any value; an instance's own class and a resolved value
// type's class inline.
Class* class_of_other(const ScriptValue& value);
inline Class* class_of(const ScriptValue& value) {
  uint32_t type = value.type();
  if (type == TYPE_OBJECT) {
    if (ObjectHeader* klass = static_cast<const ScriptObject*>(value.object())->klass)
      return static_cast<Class*>(klass);
  } else if (Class* known = value_type_classes[type]) {
    return known;
  }
  return class_of_other(value);
}
bool is_instance_of(const ScriptValue& value, Class* klass);
bool is_instance_of_host_class(const ScriptValue& value, HostClassRecord* record);

// Core records every runtime has.
extern HostClassRecord class_record_Class;
extern HostClassRecord class_record_Any;
extern HostClassRecord class_record_Frame;
Class* any_class();

// Redefinition is allowed while this is above zero (the debugger's setting).
extern int g_redefinition_allowed;
// While this is above zero a definition of a member that already exists
// keeps the existing one, silently: the builtin scripts run this way, so a
// member the user defined first wins instead of raising "XRE1011" inside
// whatever lookup happened to load the script.
extern int g_keep_existing_members;

// A member-binding or extra callback that could not finish (a builtin
// script that raised, most often for want of room at the call limit)
// reports it here. The binding that ran it is then undone: the members it
// added go, the class is marked unbound, and the next lookup runs it again.
// The lookup that ran it finds nothing and is not kept, so no later lookup
// meets the class half bound or a miss it caused.
extern uint32_t g_failed_bindings;
inline void report_failed_binding() { ++g_failed_bindings; }
