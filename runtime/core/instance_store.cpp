#include "runtime/core/instance_store.h"

#include <cstring>

#include "runtime/code/code_records.h"
#include "runtime/core/memory.h"

namespace {
// The empty store's first word names a scope no instance ever receives, so
// every lookup in it misses without a special case.
const ClassRecord dummy_scope{};
InstanceVariableStore empty_store{&dummy_scope, 0, 0};

ScriptValue make_entry(const ClassRecord* record, uint32_t first_index) {
  return ScriptValue::make_bits(TYPE_IMMEDIATE | (first_index << InstanceVariableStore::ENTRY_INDEX_SHIFT),
                                reinterpret_cast<uintptr_t>(record));
}
}  // namespace

InstanceVariableStore* InstanceVariableStore::empty() { return &empty_store; }

std::size_t InstanceVariableStore::block_size(uint32_t scopes, uint32_t values) {
  return sizeof(InstanceVariableStore) + (std::size_t(scopes) + values) * sizeof(ScriptValue);
}

bool InstanceVariableStore::has_scope(const ClassRecord* wanted) const {
  if (record) return record == wanted && !is_empty();
  for (uint32_t s = 0; s < scope_count; ++s)
    if (entries()[s].as_pointer<const ClassRecord>() == wanted) return true;
  return false;
}

// Existing values move bitwise into the new block; the new scope's values are
// null. A scope the store already has is not added twice.
InstanceVariableStore* InstanceVariableStore::add_scope(InstanceVariableStore* store, const ClassRecord* record) {
  if (store->has_scope(record)) return store;
  uint32_t added = record->instance_variable_count;
  InstanceVariableStore* fresh;
  if (store->is_empty()) {
    fresh = static_cast<InstanceVariableStore*>(runtime_alloc(block_size(0, added)));
    *fresh = {record, added, 0};
    std::memset(static_cast<void*>(fresh->values()), 0, added * sizeof(ScriptValue));
    return fresh;
  }
  uint32_t old_scopes = store->record ? 1 : store->scope_count;
  uint32_t scopes = old_scopes + 1;
  uint32_t total = store->count + added;
  fresh = static_cast<InstanceVariableStore*>(runtime_alloc(block_size(scopes, total)));
  *fresh = {nullptr, total, scopes};
  ScriptValue* e = fresh->entries();
  if (store->record) {
    // single -> several: old scope first, the new one after its values.
    e[0].copy_bits(make_entry(store->record, 0));
    e[1].copy_bits(make_entry(record, store->count));
  } else {
    // several -> several: the new entry goes before the existing ones.
    e[0].copy_bits(make_entry(record, store->count));
    std::memcpy(static_cast<void*>(e + 1), store->entries(), old_scopes * sizeof(ScriptValue));
  }
  std::memcpy(static_cast<void*>(fresh->values()), store->values(), store->count * sizeof(ScriptValue));
  std::memset(static_cast<void*>(fresh->values() + store->count), 0, added * sizeof(ScriptValue));
  runtime_free(store, store->size());
  return fresh;
}

void InstanceVariableStore::release(InstanceVariableStore* store) {
  if (store->is_empty()) return;
  std::size_t bytes = store->size();
  ScriptValue* v = store->values();
  for (uint32_t i = 0; i < store->count; ++i) v[i].reset();
  runtime_free(store, bytes);
}

void InstanceVariableStore::visit(InstanceVariableStore* store, int delta) {
  if (store->is_empty()) return;
  ScriptValue* v = store->values();
  for (uint32_t i = 0; i < store->count; ++i) gc_visit_value(delta, v[i]);
}
