// The registry of native classes and the class of every value.
#include <vector>

#include "runtime/object/class.h"
#include "runtime/object/lookup_cache.h"
#include "runtime/core/memory.h"

namespace {
// Indexed by the records' dense keys, so finding a native class is one load;
// empty slots are null. Entries are counted.
std::vector<Class*>& registry() {
  // Each held class carries one count for the registry; host_class_slots points into this storage,
  // so any resize must be followed by publish_slots.
  static std::vector<Class*> classes;
  return classes;
}
Class* registered(uint32_t key) {
  auto& classes = registry();
  return key < classes.size() ? classes[key] : nullptr;
}
// Called after every change of the registry's storage.
void publish_slots() {
  auto& classes = registry();
  host_class_slots = {classes.data(), uint32_t(classes.size())};
}
// Filled through set_value_type_record; value_type_classes caches the classes they resolve to and
// is cleared whenever a record or a registry entry changes.
HostClassRecord* value_type_records[TYPE_COUNT];
Class* cached_any = nullptr;

void forget_value_type_classes() {
  for (Class*& c : value_type_classes) c = nullptr;
}
}  // namespace

HostClassSlots host_class_slots;
Class* value_type_classes[TYPE_COUNT];

ScriptValue new_class(HostClassRecord* record) {
  auto* c = new (runtime_alloc(sizeof(Class))) Class();
  // The Class record cannot ask for its own class while creating it, so it starts without one and
  // becomes its own class below.
  Class* class_class = record == &class_record_Class ? nullptr : host_class(&class_record_Class);
  c->init(&Class::ops, class_class);
  c->init_class(record);
  if (!class_class) c->klass = c;  // `Class` is an instance of itself
  ScriptValue adopted = ScriptValue::adopt(c);
  if (record) host_registry_set(record, c);
  return adopted;
}

void host_registry_set(HostClassRecord* record, Class* klass) {
  auto& classes = registry();
  uint32_t key = record->key();
  // Counting the new class before dropping the old one keeps re-setting the same class from
  // destroying it.
  ++klass->count;
  if (key >= classes.size()) classes.resize(key + 1, nullptr);
  Class* old = classes[key];
  classes[key] = klass;
  publish_slots();
  if (old && --old->count == 0) ObjectHeader::destroy(old);
  if (record == &class_record_Any) cached_any = klass;
  forget_value_type_classes();
}

Class* host_class_slow(HostClassRecord* record) {
  if (Class* klass = registered(record->key())) return klass;
  return Class::of(new_class(record));  // the registry keeps it
}

Class* host_class_by_key(uint32_t key) {
  if (Class* klass = registered(key)) return klass;
  HostClassRecord* record = HostClassRecord::from_key(key);
  return record ? host_class(record) : nullptr;
}

void host_registry_release() {
  // The registry is emptied and published before any class is destroyed, so nothing reachable
  // through host_class_slots is freed while still listed.
  auto entries = std::move(registry());
  registry().clear();
  publish_slots();
  cached_any = nullptr;
  forget_value_type_classes();
  for (Class* klass : entries)
    if (klass && --klass->count == 0) ObjectHeader::destroy(klass);
}

Class* any_class() { return cached_any; }

void set_value_type_record(uint32_t type, HostClassRecord* record) {
  value_type_records[type] = record;
  forget_value_type_classes();
}

Class* class_of_other(const ScriptValue& value) {
  uint32_t type = value.type();
  if (type == TYPE_OBJECT) return any_class();
  // A host pointer carries its record's dense key in the tag bits from 6 up, as
  // HostClassRecord::key gives it.
  if (type == TYPE_HOST_POINTER) return host_class_by_key(value.tag >> 6);
  if (Class* known = value_type_classes[type]) return known;
  HostClassRecord* record = value_type_records[type];
  // A type with no record belongs to Any; a type with one caches its class on first use.
  if (!record) return any_class();
  Class* klass = host_class(record);
  value_type_classes[type] = klass;
  return klass;
}

bool is_instance_of(const ScriptValue& value, Class* klass) {
  Class* c = class_of(value);
  // False when either class is null.
  if (!c || !klass) return false;
  return c == klass || cached_inherits(c, klass);
}

bool is_instance_of_host_class(const ScriptValue& value, HostClassRecord* record) {
  return is_instance_of(value, host_class(record));
}
