// The registry of native classes and the class of every value.
#include <unordered_map>

#include "runtime/class.h"
#include "runtime/lookup_cache.h"
#include "runtime/memory.h"

namespace {
// Keyed by the records' dense indices; entries are counted.
std::unordered_map<uint32_t, Class*>& registry() {
    // A function-local static is built on first use, so registration works whatever order static
    // initialisers run in.
    static std::unordered_map<uint32_t, Class*> classes;
    return classes;
}
HostClassRecord* value_type_records[TYPE_COUNT];
Class* cached_any = nullptr;
}  // namespace

ScriptValue new_class(HostClassRecord* record) {
    auto* c = new (runtime_alloc(sizeof(Class))) Class();
    // Looking up Class while building Class itself would recurse without end, so only that record
    // skips the look-up.
    Class* class_class = record == &class_record_Class ? nullptr : host_class(&class_record_Class);
    c->init(&Class::ops, class_class);
    c->init_class(record);
    if (!class_class) c->klass = c;  // `Class` is an instance of itself
    ScriptValue adopted = ScriptValue::adopt(c);
    // host_registry_set adds a count of its own alongside the one `adopted` holds.
    if (record) host_registry_set(record, c);
    return adopted;
}

void host_registry_set(HostClassRecord* record, Class* klass) {
    auto& map = registry();
    uint32_t key = record->key();
    // The new class's count rises before the old entry's falls, so registering the class already
    // stored leaves its count unchanged instead of destroying it.
    ++klass->count;
    auto [it, inserted] = map.emplace(key, klass);
    if (!inserted) {
        Class* old = it->second;
        it->second = klass;
        if (--old->count == 0) ObjectHeader::destroy(old);
    }
    if (record == &class_record_Any) cached_any = klass;
}

Class* host_class(HostClassRecord* record) {
    auto& map = registry();
    auto it = map.find(record->key());
    if (it != map.end()) return it->second;
    return Class::of(new_class(record));  // the registry keeps it
}

Class* host_class_by_key(uint32_t key) {
    auto& map = registry();
    auto it = map.find(key);
    if (it != map.end()) return it->second;
    HostClassRecord* record = HostClassRecord::from_key(key);
    return record ? host_class(record) : nullptr;
}

void host_registry_release() {
    auto& map = registry();
    // The map is moved out and cleared before any class is destroyed, so a destructor that reaches
    // the registry finds it empty.
    auto entries = std::move(map);
    map.clear();
    cached_any = nullptr;
    for (auto& [key, klass] : entries)
        if (--klass->count == 0) ObjectHeader::destroy(klass);
}

Class* any_class() { return cached_any; }

void set_value_type_record(uint32_t type, HostClassRecord* record) { value_type_records[type] = record; }

Class* class_of(const ScriptValue& value) {
    uint32_t type = value.type();
    if (type == TYPE_OBJECT) {
        auto* klass = static_cast<Class*>(static_cast<ScriptObject*>(value.object())->klass);
        return klass ? klass : any_class();
    }
    // For host pointers the class key sits in the tag above its low six bits.
    if (type == TYPE_HOST_POINTER) return host_class_by_key(value.tag >> 6);
    HostClassRecord* record = value_type_records[type];
    // A value type with no record, like an object without a class, falls back to Any, which stays
    // null until Any's record is registered.
    return record ? host_class(record) : any_class();
}

bool is_instance_of(const ScriptValue& value, Class* klass) {
    Class* c = class_of(value);
    // A null class on either side, as before Any is registered, answers false.
    if (!c || !klass) return false;
    return c == klass || cached_inherits(c, klass);
}

bool is_instance_of_host_class(const ScriptValue& value, HostClassRecord* record) {
    return is_instance_of(value, host_class(record));
}
