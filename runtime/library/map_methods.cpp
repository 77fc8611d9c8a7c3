/*
 * Binds the script members of Map, Set and MapIter to the Map table. Each member finds the Map
 * behind self and forwards to its insert, lookup, erase, clear, clone or append_map; the members
 * that change the map return undefined. The iteration members create a MapIter of the kind asked
 * for, and block_first and block_next step it. The Set members supply only their own constructor,
 * member iteration and text.
 */
#include "runtime/library/map_methods.h"

#include <string>

#include "runtime/library/container_iterate.h"
#include "runtime/library/container_text.h"
#include "runtime/iteration/map_iter.h"

namespace map_members {
namespace {
Map& map(const ScriptValue& self) { return *map_of(self); }
}  // namespace

ScriptValue s_new() { return new_map(); }

ScriptValue size(const ScriptValue& self) { return ScriptValue::from_int(int32_t(map(self).size())); }

ScriptValue empty(const ScriptValue& self) { return ScriptValue::from_bool(map(self).size() == 0); }

ScriptValue insert(const ScriptValue& self, const ScriptValue& key, const ScriptValue& value) {
  map(self).insert(key, value);
  return undefined_value;
}

// An absent key gives the map's default value, which is undefined until set_default_value changes
// it.
ScriptValue op_at(const ScriptValue& self, const ScriptValue& key) { return map(self).lookup(key); }

ScriptValue erase(const ScriptValue& self, const ScriptValue& key) {
  map(self).erase(key);
  return undefined_value;
}

ScriptValue clear(const ScriptValue& self) {
  map(self).clear();
  return undefined_value;
}

ScriptValue each(const ScriptValue& self) { return new_map_iter(self, MapIter::PAIRS); }
ScriptValue keys(const ScriptValue& self) { return new_map_iter(self, MapIter::KEYS); }
ScriptValue values(const ScriptValue& self) { return new_map_iter(self, MapIter::VALUES); }

// Makes a fresh pairs iterator and takes its first step at once, so the iteration results carry
// the first pair.
IterationResults block_first(const ScriptValue& self) {
  ScriptValue it = new_map_iter(self, MapIter::PAIRS);
  return map_iter_of(it)->block_next();
}

ScriptValue clone(const ScriptValue& self) { return map(self).clone(); }

// Assigning a map to itself clears it before its own iteration starts.
ScriptValue assign(const ScriptValue& self, const ScriptValue& iterable) {
  map(self).clear();
  return append(self, iterable);
}

ScriptValue append(const ScriptValue& self, const ScriptValue& iterable) {
  Map& m = map(self);
  if (ScriptValue::raw_equal(self, iterable)) return undefined_value;  // every entry is present already
  each_pair_of(iterable, [&](const ScriptValue& key, const ScriptValue& value) {
    m.insert(key, value);
    return true;
  });
  return undefined_value;
}

ScriptValue default_value(const ScriptValue& self) { return map(self).default_value; }

ScriptValue set_default_value(const ScriptValue& self, const ScriptValue& value) {
  map(self).default_value = value;
  return undefined_value;
}

ScriptValue op_to_map(const ScriptValue& self) { return self; }

// The result starts as a clone, so it has no default value from self. A key of other already
// present keeps its place but takes other's value: {a:1,b:2} ~ {b:3,c:4} gives {a:1,b:3,c:4}.
ScriptValue op_cat(const ScriptValue& self, const ScriptValue& other) {
  ScriptValue result = map(self).clone();
  map(result).append_map(map(other));
  return result;
}

// other may be self: append_map takes its count first, so the walk revisits only entries already
// present.
ScriptValue op_cat_assign(const ScriptValue& self, const ScriptValue& other) {
  map(self).append_map(map(other));
  return self;
}

ScriptValue to_s(const ScriptValue& self) {
  std::string text;
  write_map_text(text, self);
  return string_value_of(text);
}

}  // namespace map_members

namespace set_members {
ScriptValue s_new() { return new_set(); }
ScriptValue each(const ScriptValue& self) { return new_map_iter(self, MapIter::MEMBERS); }
// A Set is a Map object, so it prints through the same map text writer.
ScriptValue to_s(const ScriptValue& self) { return map_members::to_s(self); }
}  // namespace set_members

namespace map_iter_members {
IterationResults block_next(const ScriptValue& self) { return map_iter_of(self)->block_next(); }
}  // namespace map_iter_members
