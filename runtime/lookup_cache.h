// The three direct-mapped member lookup caches and the generations that
// validate their entries wholesale.
#pragma once
#include <cstdint>

#include "runtime/value.h"

struct Class;

constexpr uint32_t LOOKUP_CACHE_SIZE = 127;

extern uint64_t g_member_generation;
extern uint64_t g_is_generation;

void bump_member_generation();
void bump_all_generations();
// Empties the caches (releasing their values) and bumps both generations.
void clear_lookup_caches();

// Cached member lookups on any value's class: the address of the member (or
// of undefined) and its accessibility (-1 when missing).
// The returned address points into the cache: copy the value before the next
// lookup.
const ScriptValue* cached_lookup(const ScriptValue& class_value, const ScriptValue& key,
                                 int32_t* accessibility);
const ScriptValue* cached_lookup2(const ScriptValue& class_value, const ScriptValue& primary,
                                  const ScriptValue& secondary, int32_t* accessibility);
bool cached_inherits(Class* a, Class* b);
