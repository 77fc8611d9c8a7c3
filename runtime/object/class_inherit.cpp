// Inheritance with its checks, lazy native binding, native constructors and
// singletons.
#include "runtime/object/class.h"
#include "runtime/object/class_walk.h"
#include "runtime/vm/error.h"
#include "runtime/object/lookup_cache.h"
#include "runtime/core/memory.h"
#include "runtime/library/object_name.h"

uint32_t Class::base_count() const {
  uint32_t n = 0;
  while (bases[n]) ++n;
  return n;
}

bool Class::has_base(const Class* base) const {
  for (Class** b = bases; *b; ++b)
    if (*b == base) return true;
  return false;
}

// The new base goes first: the latest base is searched first.
void Class::inherit(Class* base) {
  if (has_base(base) || base == this) return;
  uint32_t n = base_count();
  auto** grown = static_cast<Class**>(runtime_alloc((n + 2) * sizeof(Class*)));
  grown[0] = base;
  ++base->count;
  for (uint32_t i = 0; i < n; ++i) grown[i + 1] = bases[i];
  grown[n + 1] = nullptr;
  if (n) runtime_free(bases, (n + 1) * sizeof(Class*));
  bases = grown;
  bump_all_generations();
}

// Every check runs before anything changes, so a refused base leaves the
// class exactly as it was.
bool Class::inherit_checked(Class* base) {
  if ((base->flags & CLASS_SINGLETON) && !(flags & CLASS_SINGLETON)) {
    raise_error("RuntimeError", "XRE1031");
    return false;
  }
  if ((base->flags & CLASS_NATIVE) && has_native_ancestry()) {
    raise_error("RuntimeError", "XRE1019");
    return false;
  }
  if (base->flags & CLASS_FINAL) {
    raise_error("RuntimeError", "XRE1028", {{"name", object_name(base->value())}});
    return false;
  }
  if (!host_record && base->host_record) {
    host_record = base->host_record;
    flags |= CLASS_BORROWED_HOST;
  }
  inherit(base);
  return true;
}

bool Class::inherit_by_script(Class* base) {
  if (base->flags & CLASS_NATIVE) {
    raise_error("RuntimeError", "XRE1029", {{"name", object_name(base->value())}});
    return false;
  }
  return inherit_checked(base);
}

// Every class inherits Any; otherwise the bases, depth-first.
bool Class::inherits_from(const Class* other) const {
  if (find_ancestor(const_cast<Class*>(this), [other](Class* c) { return c == other; })) return true;
  return other == any_class() && this != other;
}

bool Class::has_native_ancestry() const {
  return find_ancestor(const_cast<Class*>(this), [](Class* c) { return (c->flags & CLASS_NATIVE) != 0; });
}

void Class::run_setup_once() {
  if (flags & CLASS_SETUP_RAN) return;
  flags |= CLASS_SETUP_RAN;
  if (host_record && (host_record->flags & HostClassRecord::HAS_SETUP)) host_record->setup(value());
}

uint32_t g_failed_bindings = 0;

// Marked as run before it runs, so that a lookup from inside it does not
// run it again. A callback that reports a failure, itself or through a
// binding it ran (Iterable's binds Iterator), leaves the class as it was:
// its members are appended, so those at and above the first new index are
// exactly what it added.
bool Class::run_bind_once(int which) {
  if (which < 0) {
    bool a = run_bind_once(0);
    bool b = run_bind_once(1);
    return a || b;
  }
  uint16_t ran_bit = uint16_t(CLASS_BIND_RAN << which);
  if (flags & ran_bit) return false;
  flags |= ran_bit;
  if (!host_record || !(host_record->flags & (HostClassRecord::HAS_BIND << which))) return false;
  HostClassCallback callback = which == 0 ? host_record->bind : host_record->bind2;
  uint32_t failures = g_failed_bindings;
  int32_t first_new = values.count;
  int32_t last_before = last_member;
  callback(value());
  if (g_failed_bindings == failures) return true;
  members.drop_from(uint32_t(first_new));
  values.resize(first_new);
  last_member = last_before;
  flags &= uint16_t(~ran_bit);
  bump_member_generation();
  return false;
}

ClassNameInfo& Class::ensure_name_info() {
  if (!name_info) name_info = runtime_new<ClassNameInfo>();
  return *name_info;
}

void Class::set_native_constructor(int slot, const ScriptValue& function) {
  ClassNameInfo& info = ensure_name_info();
  (slot == 0 ? info.constructor0 : info.constructor1) = function;
  flags |= CLASS_NATIVE | CLASS_CONSTRUCTOR_DEFAULTS;
}

// Inherited constructors are cached in the class, which stays a script class.
ScriptValue Class::native_constructor(int slot) {
  auto own = [slot](const Class* c) -> const ScriptValue* {
    if (!c->name_info) return nullptr;
    const ScriptValue& v = slot == 0 ? c->name_info->constructor0 : c->name_info->constructor1;
    return v.truthy() ? &v : nullptr;
  };
  if (const ScriptValue* v = own(this)) return *v;
  Class* holder = find_ancestor(this, [&own](Class* c) { return own(c) != nullptr; });
  if (!holder) return ScriptValue();
  ScriptValue found = *own(holder);
  ClassNameInfo& info = ensure_name_info();
  (slot == 0 ? info.constructor0 : info.constructor1) = found;
  return found;
}

void Class::make_singleton() {
  if (flags & CLASS_SINGLETON) return;
  flags |= CLASS_SINGLETON;
  if (Class* made_from = static_cast<Class*>(klass); made_from && made_from != this) inherit(made_from);
  set_class(this);
}

void Class::adopt_host_singleton() {
  Class* made_from = static_cast<Class*>(klass);
  make_singleton();
  if (made_from && made_from->host_record) {
    host_record = made_from->host_record;
    flags &= ~CLASS_BORROWED_HOST;
    host_registry_set(host_record, this);
  }
}
