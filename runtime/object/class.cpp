// Classes: member definition, the lookup order, lazy native binding and the
// class objects' slots.
#include "runtime/object/class.h"
#include "runtime/object/resolved_members.h"
#include "runtime/object/class_walk.h"

#include "runtime/object/autoloader.h"
#include "runtime/code/code.h"
#include "runtime/code/code_records.h"
#include "runtime/vm/error.h"
#include "runtime/object/lookup_cache.h"
#include "runtime/core/memory.h"
#include "runtime/library/object_name.h"
#include "runtime/text/string_value.h"
#include "runtime/library/values.h"

HostClassRecord class_record_Class;
HostClassRecord class_record_Any;
HostClassRecord class_record_Frame;
HostClassRecord class_record_Int;
HostClassRecord class_record_Float;
int g_redefinition_allowed = 0;
int g_keep_existing_members = 0;

namespace {
Class* no_bases[1] = {nullptr};

constexpr OpsTable make_class_ops() {
  OpsTable t = make_ops_table(&class_record_Class, 0, sizeof(Class), true, Class::free_class);
  t.size_word |= OpsTable::SCOPE_OBJECT;
  t.visit_children = Class::visit_class;
  t.release_members = Class::release_class;
  t.find_member = Class::class_find_member;
  t.define_member = Class::class_define_member;
  t.outer = Frame::frame_outer;
  t.set_outer = Class::class_set_outer;
  t.invoke = Class::construct;
  return t;
}

bool is_script_class(const ScriptValue& v) {
  Class* c = Class::of(v);
  return c && !(c->flags & CLASS_NATIVE);
}
}  // namespace

const OpsTable Class::ops = make_class_ops();

bool Class::is_autoloader(const ObjectHeader* object) { return object->ops == &AutoLoader::ops; }

// Class scopes are always class records, so instance-variable counts can be
// read from any class.
static const ClassRecord empty_class_scope{};

// Classes are numbered as they are made, so that classes made together
// (a game's kinds of actor) fall in different places of a site meeting
// many classes, wherever in memory they land.
static uint16_t next_site_serial = 0;

void Class::init_class(HostClassRecord* record) {
  init_frame(null_value, null_value, &empty_class_scope);
  host_record = record;
  bases = no_bases;
  name_info = nullptr;
  reload_guard = 0;
  lookups_untabled = 0;
  site_serial = next_site_serial++;
  resolved = nullptr;
  if (record) flags |= CLASS_NATIVE;
}

void Class::free_class(ObjectHeader* object) {
  static_cast<Class*>(object)->~Class();
  runtime_free(object, object->ops->object_size());
}

// --- members ------------------------------------------------------------------

MemberEntry* Class::find_member_own(const ScriptValue& primary, const ScriptValue& secondary) {
  return members.find(primary, secondary);
}

namespace {
// A member keyed by a class is also found for that class's descendants: try
// the secondary key's bases depth-first.
MemberEntry* find_by_secondary_bases(Class* self, const ScriptValue& primary, Class* key_class) {
  MemberEntry* found = nullptr;
  find_ancestor(key_class, [&](Class* base) {
    found = self->members.find(primary, base->value());
    return found != nullptr;
  });
  return found;
}

MemberEntry* find_own_with_secondary(Class* self, const ScriptValue& primary, const ScriptValue& secondary) {
  if (MemberEntry* e = self->members.find(primary, secondary)) return e;
  Class* key_class = Class::of(secondary);
  if (!key_class) return nullptr;
  if (MemberEntry* e = find_by_secondary_bases(self, primary, key_class)) return e;
  Class* any = any_class();
  if (key_class == any || !any) return nullptr;
  return self->members.find(primary, any->value());
}
}  // namespace

// Steps 1 and 2 of the lookup: the own table, then whatever lazy binding adds.
const ScriptValue* Class::find_member_local(const ScriptValue& primary, const ScriptValue& secondary,
                                            uint32_t* accessibility, bool* no_cache) {
  MemberEntry* e = find_own_with_secondary(this, primary, secondary);
  if (!e && !(flags & CLASS_BORROWED_HOST)) {
    for (int which = 0; which < 2 && !e; ++which)
      if (run_bind_once(which)) e = find_own_with_secondary(this, primary, secondary);
  }
  if (!e || e->index >= uint32_t(values.count)) return &undefined_value;
  if (accessibility) *accessibility = e->accessibility();
  if (no_cache) *no_cache = e->flags & MEMBER_NO_CACHE;
  return &values[e->index];
}

// Steps 1 to 3: local, then each base depth-first, latest base first.
// Inline: most lookups end in the class itself or find it has no bases.
inline const ScriptValue* Class::find_member_bound(const ScriptValue& primary, const ScriptValue& secondary,
                                                   uint32_t* accessibility, bool* no_cache) {
  const ScriptValue* found = find_member_local(primary, secondary, accessibility, no_cache);
  if (found != &undefined_value) return found;
  find_ancestor(this, [&](Class* base) {
    found = base->find_member_local(primary, secondary, accessibility, no_cache);
    return found != &undefined_value;
  });
  return found;
}

const ScriptValue* Class::find_member_walk(const ScriptValue& primary, const ScriptValue& secondary, bool inherited,
                                           uint32_t* accessibility, bool* no_cache) {
  if (!inherited) return find_member_local(primary, secondary, accessibility, no_cache);
  const ScriptValue* found = find_member_bound(primary, secondary, accessibility, no_cache);
  if (found != &undefined_value) return found;
  Class* any = any_class();
  if (any && any != this) return any->find_member_local(primary, secondary, accessibility, no_cache);
  return &undefined_value;
}

// A binding that failed on the way (its error is pending) could have
// defined what a class searched earlier would have found: the lookup finds
// nothing rather than a member the bound class would hide, and its answer
// is not kept, so the next lookup binds again.
const ScriptValue* Class::find_member(const ScriptValue& primary, const ScriptValue& secondary, bool inherited,
                                      uint32_t* accessibility, bool* no_cache) {
  uint32_t failures = g_failed_bindings;
  const ScriptValue* found = find_member_walk(primary, secondary, inherited, accessibility, no_cache);
  if (g_failed_bindings == failures) [[likely]]
    return found;
  if (no_cache) *no_cache = true;
  return &undefined_value;
}

void Class::member_defined(const ScriptValue& value) {
  value.set_outer(this->value());
  bump_member_generation();
}

void Class::append_member(const ScriptValue& primary, const ScriptValue& value, const ScriptValue& secondary,
                          uint32_t accessibility) {
  members.insert(primary, secondary, uint32_t(values.count), uint16_t(accessibility & MEMBER_ACCESS_MASK));
  values.push_back(value);
}

ScriptValue* Class::define_member_checked(const ScriptValue& primary, const ScriptValue& value,
                                          const ScriptValue& secondary, uint32_t accessibility) {
  flags &= ~CLASS_CONSTRUCTOR_DEFAULTS;
  ScriptValue* stored;
  if (MemberEntry* e = members.find(primary, secondary)) {
    if (g_keep_existing_members > 0) return &values[e->index];
    if (g_redefinition_allowed <= 0) {
      raise_error("RedefinedError", "XRE1011", {{"object", object_name(this->value())}, {"name", primary}});
      return nullptr;
    }
    // A redefinition states the member's accessibility anew.
    e->flags = uint16_t((e->flags & ~MEMBER_ACCESS_MASK) | (accessibility & MEMBER_ACCESS_MASK));
    stored = &values[e->index];
    *stored = value;
    last_member = int32_t(e->index);
  } else {
    append_member(primary, value, secondary, accessibility);
    stored = &values[values.count - 1];
    last_member = values.count - 1;
  }
  member_defined(value);
  return &values[members.find(primary, secondary)->index];
}

void Class::define_member_public(const ScriptValue& primary, const ScriptValue& value, const ScriptValue& secondary) {
  define_member_checked(primary, value, secondary, 0);
}

void Class::define_member(const ScriptValue& name, const ScriptValue& value) {
  define_member_checked(name, value, undefined_value, 0);
}

void Class::define_at_index(uint32_t index, const ScriptValue& primary, const ScriptValue& value,
                            const ScriptValue& secondary, uint16_t member_flags) {
  if (index >= uint32_t(values.count)) values.resize(int32_t(index) + 1);
  MemberEntry* e = members.find(primary, secondary);
  if (!e)
    members.insert(primary, secondary, index, member_flags);
  else
    e->flags = uint16_t((e->flags & MEMBER_HAS_SECONDARY) | member_flags);
  values[index] = value;
  last_member = int32_t(index);
  member_defined(value);
}

void Class::define_or_reload(const ScriptValue& primary, const ScriptValue& value, const ScriptValue& secondary,
                             uint32_t accessibility) {
  MemberEntry* e = members.find(primary, secondary);
  if (!e) {
    define_member_checked(primary, value, secondary, accessibility);
    return;
  }
  ScriptValue old = values[e->index];
  if (is_script_class(old) && is_script_class(value)) {
    reload_class(Class::of(old), Class::of(value));
    return;
  }
  values[e->index] = value;
  member_defined(value);
}

ScriptValue Class::find_key_of(const ScriptValue& value) {
  ScriptValue result;
  members.for_each([&](MemberEntry* e) {
    if (e->index < uint32_t(values.count) && ScriptValue::raw_equal(values[e->index], value)) {
      result = make_values2(e->primary, e->secondary);
      return true;
    }
    return false;
  });
  return result;
}

// --- slots ----------------------------------------------------------------------

void Class::visit_class(ObjectHeader* object, int delta) {
  Frame::visit_frame(object, delta);
  visit_resolved(static_cast<Class*>(object), delta);
  for (Class** b = static_cast<Class*>(object)->bases; *b; ++b) gc_visit_object(delta, *b);
}

void Class::release_class(ObjectHeader* object) {
  auto* c = static_cast<Class*>(object);
  release_resolved(c);
  Class** bases = c->bases;
  c->bases = no_bases;
  if (bases != no_bases) {
    uint32_t n = 0;
    for (Class** b = bases; *b; ++b, ++n) {
      if (--(*b)->count == 0) ObjectHeader::destroy(*b);
    }
    runtime_free(bases, (n + 1) * sizeof(Class*));
  }
  if (c->name_info) {
    runtime_delete(c->name_info);
    c->name_info = nullptr;
  }
  Frame::release_frame(object);
}

const ScriptValue* Class::class_find_member(ObjectHeader* object, const ScriptValue& primary,
                                            const ScriptValue& secondary, bool inherited, uint32_t* accessibility,
                                            bool* no_cache) {
  return static_cast<Class*>(object)->find_member(primary, secondary, inherited, accessibility, no_cache);
}

void Class::class_define_member(ObjectHeader* object, const ScriptValue& primary, const ScriptValue& value,
                                const ScriptValue& secondary, uint32_t accessibility) {
  static_cast<Class*>(object)->define_member_checked(primary, value, secondary, accessibility);
}

// A class moved into a deeper container follows it, and so do its members.
void Class::class_set_outer(ObjectHeader* object, const ScriptValue& outer_value) {
  auto* c = static_cast<Class*>(object);
  uint16_t outer_level = Frame::level_of(outer_value);
  if (outer_level <= c->level) return;
  c->level = uint16_t(outer_level - 1);
  c->set_outer_link(outer_value);
  ScriptValue self = c->value();
  for (int32_t i = 0; i < c->values.count; ++i) {
    ScriptValue member = c->values[i];
    member.set_outer(self);
  }
}

// The stored name first; a native class is otherwise known by its record's
// name; a script class, also one that borrows its native base's record, by
// the name its definition gave it, which the compiler keeps in its class
// record.
ScriptValue Class::name() {
  if (name_info && name_info->name.is_string() && string_data_size(name_info->name) > 0) return name_info->name;
  if (host_record && !(flags & CLASS_BORROWED_HOST) && (host_record->flags & HostClassRecord::NAMED) &&
      host_record->name)
    return ScriptString::from_literal(host_record->name);
  if (const ClassRecord* record = class_record_in(code_unit(), scope)) {
    const ScriptValue& defined = code_identifier(code_unit(), record->generator_data);
    if (defined.is_string()) return defined;
  }
  return empty_string;
}
