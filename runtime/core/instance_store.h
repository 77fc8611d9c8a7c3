// Instance-variable storage: one block per instance, in three forms.
//   empty:   the shared static block, no values;
//   single:  {record, count, -} then `count` values;
//   several: {null, total, scope count}, one entry value per scope (type 6,
//            tag bits 8+ = the scope's first value index, payload = record),
//            then all values.
#pragma once
#include <cstdint>

#include "runtime/code/code_records.h"
#include "runtime/core/value.h"

struct InstanceVariableStore {
  const ClassRecord* record;  // null in the several-scopes form
  uint32_t count;             // values in the block
  uint32_t scope_count;       // several-scopes form only

  static constexpr uint32_t ENTRY_INDEX_SHIFT = 8;  // of a scope entry's tag

  static InstanceVariableStore* empty();
  bool is_empty() const { return this == empty(); }

  // Address of variable i of scope `record`, or of undefined_value when the
  // instance has no such scope or i is past the scope's variables (indices
  // may come from compiled files).
  static const ScriptValue* slot(const InstanceVariableStore* store, uint32_t i, const ClassRecord* record) {
    const ScriptValue* found = const_cast<InstanceVariableStore*>(store)->find(i, record);
    return found ? found : &undefined_value;
  }
  // Stores into the same slot; does nothing where slot gives undefined.
  static void store(InstanceVariableStore* store, uint32_t i, const ClassRecord* record, const ScriptValue& value) {
    if (ScriptValue* found = store->find(i, record)) *found = value;
  }
  // The slot itself, or null where slot gives undefined. Inline: every
  // instance variable access of the loop comes here.
  ScriptValue* find(uint32_t i, const ClassRecord* wanted) {
    if (record) return record == wanted && i < count && i < wanted->instance_variable_count ? values() + i : nullptr;
    if (!wanted || i >= wanted->instance_variable_count) return nullptr;
    const ScriptValue* e = entries();
    for (uint32_t s = 0; s < scope_count; ++s) {
      if (e[s].as_pointer<const ClassRecord>() == wanted) {
        uint32_t index = (e[s].tag >> ENTRY_INDEX_SHIFT) + i;
        return index < count ? entries() + scope_count + index : nullptr;
      }
    }
    return nullptr;
  }
  // The same for an index already checked against the record's variables
  // (the member caches check accessors once, when they store them).
  ScriptValue* find_checked(uint32_t i, const ClassRecord* wanted) {
    if (record) return record == wanted && i < count ? values() + i : nullptr;
    return find(i, wanted);
  }
  // A new block with the scope's variables (null) added; frees the old one.
  static InstanceVariableStore* add_scope(InstanceVariableStore* store, const ClassRecord* record);
  static void release(InstanceVariableStore* store);
  static void visit(InstanceVariableStore* store, int delta);

  bool has_scope(const ClassRecord* record) const;

 private:
  ScriptValue* entries() { return reinterpret_cast<ScriptValue*>(this + 1); }
  const ScriptValue* entries() const { return reinterpret_cast<const ScriptValue*>(this + 1); }
  ScriptValue* values() { return entries() + (record ? 0 : scope_count); }
  static std::size_t block_size(uint32_t scopes, uint32_t values);
  std::size_t size() const { return block_size(record ? 0 : scope_count, count); }
};

static_assert(sizeof(InstanceVariableStore) == 16, "values after the header stay 16-byte aligned");
