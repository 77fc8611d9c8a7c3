// Serialising and reading back a value graph of about 1 MB: an array of maps
// holding Ints, Floats, short and long strings and a shared sub-array, the
// shape of saved game state.
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/library/array.h"
#include "runtime/library/map.h"
#include "runtime/io/memory_stream.h"
#include "runtime/io/pointer_stream.h"
#include "runtime/bind/runtime_start.h"
#include "runtime/text/string_value.h"
#include "runtime/io/value_serializer.h"

namespace {

// Starts the runtime for one benchmark function and stops it after that function's later-declared
// values are destroyed.
struct StartedRuntime {
  StartedRuntime() { start_runtime(PlatformSetting()); }
  ~StartedRuntime() { stop_runtime(); }
};

// Builds 12000 maps with 5 entries each. The same 8-element array object is stored under shared in
// every map.
ScriptValue make_graph() {
  ScriptValue shared = new_array(0);
  for (int32_t i = 0; i < 8; ++i) array_of(shared)->push_back(ScriptValue::from_int(i));
  ScriptValue root = new_array(0);
  for (int32_t i = 0; i < 12000; ++i) {
    ScriptValue entry = new_map();
    Map* m = map_of(entry);
    m->insert(ScriptString::make("id"), ScriptValue::from_int(i));
    m->insert(ScriptString::make("x"), ScriptValue::from_float(float(i) * 0.5f));
    m->insert(ScriptString::make("name"), ScriptString::make("actor_" + std::to_string(i)));
    m->insert(ScriptString::make("shared"), shared);
    m->insert(ScriptString::make("note"), ScriptString::make("a longer free text field number " + std::to_string(i)));
    array_of(root)->push_back(entry);
  }
  return root;
}

// Serialises into a fresh memory stream and returns that stream's contents as a string value.
ScriptValue serialised(const ScriptValue& graph) {
  ScriptValue stream = new_memory_stream();
  serialize_value(*as_stream(stream), graph);
  return as_memory_stream(stream)->to_s();
}

void BM_SerializeGraph(benchmark::State& state) {
  StartedRuntime rt;
  ScriptValue graph = make_graph();
  std::size_t bytes = 0;
  for (auto _ : state) {
    ScriptValue text = serialised(graph);
    // bytes keeps the serialised size of the last iteration, and that figure feeds both throughput
    // and the bytes counter.
    bytes = string_data_size(text);
    benchmark::DoNotOptimize(text.payload);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.counters["bytes"] = double(bytes);
}

void BM_DeserializeGraph(benchmark::State& state) {
  StartedRuntime rt;
  // The graph is serialised once before timing, and the graph itself is dropped after this line.
  ScriptValue text = serialised(make_graph());
  uint32_t size = string_data_size(text);
  for (auto _ : state) {
    // Each iteration opens a new pointer stream over the same characters. text is declared before
    // the loop, so it outlives every stream.
    ScriptValue stream = new_pointer_stream(string_chars(text), size);
    ScriptValue back = deserialize_value(*as_stream(stream));
    benchmark::DoNotOptimize(back.payload);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * size);
  state.counters["bytes"] = double(size);
}

BENCHMARK(BM_SerializeGraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeserializeGraph)->Unit(benchmark::kMillisecond);

}  // namespace
