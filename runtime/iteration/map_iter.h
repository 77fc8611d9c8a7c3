// MapIter: walks a map's entries in insertion order. Entries inserted while
// it walks are reached; erasing the entry it stands on moves it to the next,
// and once it has passed the last entry it stays ended.
#pragma once
#include "runtime/iteration/iteration_results.h"
#include "runtime/library/map.h"

extern HostClassRecord class_record_MapIter;

struct MapIter : ScriptObject {
  enum Kind : uint8_t { PAIRS = 0, KEYS = 1, VALUES = 2, MEMBERS = 3 };

  static constexpr uint32_t ENDED = UINT32_MAX;

  ScriptValue map;
  // The position of the next entry to yield, always one not erased, or
  // ENDED.
  uint32_t position = ENDED;
  Kind kind = PAIRS;
  // Links of the map's list of live iterators.
  Map* attached_to = nullptr;
  MapIter* next_live = nullptr;
  MapIter* prev_live = nullptr;

  static const OpsTable ops;

  // Pairs: key and value; keys, values and members: the one value and
  // null. At the end both become null and the answer is false.
  bool step(ScriptValue& key, ScriptValue& value);
  // (this iterator, loop values...); at the end nulls, three for pairs and
  // two for every other kind.
  IterationResults block_next();

 private:
  MapEntry* next_entry();
};

MapIter* map_iter_of(const ScriptValue& value);
ScriptValue new_map_iter(const ScriptValue& map, MapIter::Kind kind);
