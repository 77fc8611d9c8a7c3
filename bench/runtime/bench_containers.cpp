// Array and Map against std::vector and std::unordered_map as the floor:
// whole builds (push_back, insert) and passes of reads and writes over 1k and
// 1M entries, with Int keys and with string keys made on the heap (so every
// map operation pays for interning, as script strings do).
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/library/array.h"
#include "runtime/library/map.h"
#include "runtime/bind/runtime_start.h"
#include "runtime/text/string_value.h"

namespace {

// Starts the runtime with a default PlatformSetting and stops it when the object leaves scope.
// Every ScriptValue made in the same function must be declared after rt, so that, by reverse order
// of destruction, those values are destroyed before stop_runtime runs.
struct StartedRuntime {
  StartedRuntime() { start_runtime(PlatformSetting()); }
  ~StartedRuntime() { stop_runtime(); }
};

// Every benchmark in this file is registered with 1000 or 1000000, and both values fit the int32_t
// that the loops count with.
int32_t count_of(const benchmark::State& state) { return static_cast<int32_t>(state.range(0)); }

// Builds n distinct key texts; for example, n = 3 gives entity_key_0, entity_key_1 and
// entity_key_2. The Map and unordered_map string benchmarks take the same texts, so both sides
// hash and compare identical bytes.
std::vector<std::string> key_texts(int32_t n) {
  std::vector<std::string> texts;
  for (int32_t i = 0; i < n; ++i) texts.push_back("entity_key_" + std::to_string(i));
  return texts;
}

// Each iteration builds a whole array from empty, so every growth step is inside the timed region.
// The array from one iteration goes out of scope at the end of that pass, before the next one is
// made.
void BM_ArrayPushBack(benchmark::State& state) {
  StartedRuntime rt;
  for (auto _ : state) {
    ScriptValue a = new_array(0);
    Array* array = array_of(a);
    for (int32_t i = 0; i < count_of(state); ++i) array->push_back(ScriptValue::from_int(i));
    // Passing the buffer pointer to DoNotOptimize marks it as used, so the compiler cannot drop
    // the pushes as dead stores.
    benchmark::DoNotOptimize(array->elements.data);
  }
  // The item count is the number of elements, not the number of iterations. For example, 5000
  // iterations of 1000 pushes report 5000000 items, which makes per-element rates comparable
  // across both sizes.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// This is the floor for the build, using 4-byte elements. It moves fewer bytes on growth than
// Array does, and BM_VectorPushBackWide measures the difference.
void BM_VectorPushBack(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < count_of(state); ++i) v.push_back(i);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same with elements as wide as a script value: growth then moves as many
// bytes as Array's does.
void BM_VectorPushBackWide(benchmark::State& state) {
  // Two 64-bit fields make 16 bytes per element. TYPE_INT fills the tag only so that each element
  // is laid out like a tagged value.
  struct Wide {
    uint64_t tag, payload;
  };
  for (auto _ : state) {
    std::vector<Wide> v;
    for (int32_t i = 0; i < count_of(state); ++i) v.push_back(Wide{TYPE_INT, uint64_t(i)});
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The array is created at full length and filled once outside the timed loop, so only the reads
// are timed. Summing int_bits and handing the sum to DoNotOptimize keeps the reads from being
// removed.
void BM_ArrayGet(benchmark::State& state) {
  StartedRuntime rt;
  ScriptValue a = new_array(count_of(state));
  Array* array = array_of(a);
  for (int32_t i = 0; i < array->length(); ++i) array->set_at(i, ScriptValue::from_int(i));
  for (auto _ : state) {
    int64_t sum = 0;
    for (int32_t i = 0; i < array->length(); ++i) sum += array->element_at(i).int_bits();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_VectorGet(benchmark::State& state) {
  std::vector<int32_t> v(static_cast<std::size_t>(count_of(state)));
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = int32_t(i);
  for (auto _ : state) {
    int64_t sum = 0;
    // at() checks the index on every read, so the floor also pays a bounds check.
    for (std::size_t i = 0; i < v.size(); ++i) sum += v.at(i);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// round changes the value written each pass; for example, the third pass writes i + 2.
// ClobberMemory then forces the stores to count as visible, so they are not skipped as repeats of
// the previous pass.
void BM_ArraySet(benchmark::State& state) {
  StartedRuntime rt;
  ScriptValue a = new_array(count_of(state));
  Array* array = array_of(a);
  int32_t round = 0;
  for (auto _ : state) {
    for (int32_t i = 0; i < array->length(); ++i) array->set_at(i, ScriptValue::from_int(i + round));
    ++round;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_VectorSet(benchmark::State& state) {
  std::vector<int32_t> v(static_cast<std::size_t>(count_of(state)));
  int32_t round = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < v.size(); ++i) v.at(i) = int32_t(i) + round;
    ++round;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A fresh map is made in each iteration, so the timed cost includes growth from empty. The keys 0
// to n-1 are all distinct, so each insert adds an entry and size() ends at n.
void BM_MapInsertInt(benchmark::State& state) {
  StartedRuntime rt;
  for (auto _ : state) {
    ScriptValue m = new_map();
    for (int32_t i = 0; i < count_of(state); ++i) map_of(m)->insert(ScriptValue::from_int(i), ScriptValue::from_int(i));
    benchmark::DoNotOptimize(map_of(m)->size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_UnorderedMapInsertInt(benchmark::State& state) {
  for (auto _ : state) {
    std::unordered_map<int32_t, int32_t> m;
    // operator[] default-inserts the key and then assigns to it, which is the standard-library
    // counterpart of insert here.
    for (int32_t i = 0; i < count_of(state); ++i) m[i] = i;
    benchmark::DoNotOptimize(m.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The map is filled once before timing. Every key looked up was inserted, so each lookup finds a
// value.
void BM_MapLookupInt(benchmark::State& state) {
  StartedRuntime rt;
  ScriptValue m = new_map();
  for (int32_t i = 0; i < count_of(state); ++i) map_of(m)->insert(ScriptValue::from_int(i), ScriptValue::from_int(i));
  for (auto _ : state) {
    int64_t sum = 0;
    for (int32_t i = 0; i < count_of(state); ++i) sum += map_of(m)->lookup(ScriptValue::from_int(i)).int_bits();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_UnorderedMapLookupInt(benchmark::State& state) {
  std::unordered_map<int32_t, int32_t> m;
  for (int32_t i = 0; i < count_of(state); ++i) m[i] = i;
  for (auto _ : state) {
    int64_t sum = 0;
    // Every key from 0 to n-1 is present, so find never returns end() and the dereference is
    // always valid.
    for (int32_t i = 0; i < count_of(state); ++i) sum += m.find(i)->second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The script string keys are made once, before timing. Each iteration inserts those same
// ScriptValue keys into a new map, so only the map work is timed.
void BM_MapInsertString(benchmark::State& state) {
  StartedRuntime rt;
  std::vector<ScriptValue> keys;
  for (const std::string& t : key_texts(count_of(state))) keys.push_back(ScriptString::make(t));
  for (auto _ : state) {
    ScriptValue m = new_map();
    for (int32_t i = 0; i < count_of(state); ++i) map_of(m)->insert(keys[std::size_t(i)], ScriptValue::from_int(i));
    benchmark::DoNotOptimize(map_of(m)->size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_UnorderedMapInsertString(benchmark::State& state) {
  std::vector<std::string> keys = key_texts(count_of(state));
  for (auto _ : state) {
    std::unordered_map<std::string, int32_t> m;
    // Inserting through operator[] copies the key text into the node, so every insert pays for one
    // string copy.
    for (int32_t i = 0; i < count_of(state); ++i) m[keys[std::size_t(i)]] = i;
    benchmark::DoNotOptimize(m.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MapLookupString(benchmark::State& state) {
  StartedRuntime rt;
  std::vector<ScriptValue> keys;
  for (const std::string& t : key_texts(count_of(state))) keys.push_back(ScriptString::make(t));
  // The map is built once from the prebuilt keys, and the timed loop only reads it back through
  // the same ScriptValue keys.
  ScriptValue m = new_map();
  for (int32_t i = 0; i < count_of(state); ++i) map_of(m)->insert(keys[std::size_t(i)], ScriptValue::from_int(i));
  for (auto _ : state) {
    int64_t sum = 0;
    for (int32_t i = 0; i < count_of(state); ++i) sum += map_of(m)->lookup(keys[std::size_t(i)]).int_bits();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_UnorderedMapLookupString(benchmark::State& state) {
  std::vector<std::string> keys = key_texts(count_of(state));
  std::unordered_map<std::string, int32_t> m;
  for (int32_t i = 0; i < count_of(state); ++i) m[keys[std::size_t(i)]] = i;
  for (auto _ : state) {
    int64_t sum = 0;
    // All the keys were inserted before the loop, so find always succeeds.
    for (int32_t i = 0; i < count_of(state); ++i) sum += m.find(keys[std::size_t(i)])->second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// Expands to the chained calls that follow BENCHMARK(...) on each line: sizes 1000 and 1000000,
// reported in microseconds. It must come directly after the macro with no separator, because it
// continues the same expression.
#define CONTAINER_SIZES ->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_ArrayPushBack) CONTAINER_SIZES;
BENCHMARK(BM_VectorPushBack) CONTAINER_SIZES;
BENCHMARK(BM_VectorPushBackWide) CONTAINER_SIZES;
BENCHMARK(BM_ArrayGet) CONTAINER_SIZES;
BENCHMARK(BM_VectorGet) CONTAINER_SIZES;
BENCHMARK(BM_ArraySet) CONTAINER_SIZES;
BENCHMARK(BM_VectorSet) CONTAINER_SIZES;
BENCHMARK(BM_MapInsertInt) CONTAINER_SIZES;
BENCHMARK(BM_UnorderedMapInsertInt) CONTAINER_SIZES;
BENCHMARK(BM_MapLookupInt) CONTAINER_SIZES;
BENCHMARK(BM_UnorderedMapLookupInt) CONTAINER_SIZES;
BENCHMARK(BM_MapInsertString) CONTAINER_SIZES;
BENCHMARK(BM_UnorderedMapInsertString) CONTAINER_SIZES;
BENCHMARK(BM_MapLookupString) CONTAINER_SIZES;
BENCHMARK(BM_UnorderedMapLookupString) CONTAINER_SIZES;
