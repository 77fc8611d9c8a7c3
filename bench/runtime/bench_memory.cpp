// Values, runtime allocation and the two collections.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "runtime/object/full_collection.h"
#include "runtime/core/memory.h"
#include "runtime/core/runtime.h"
#include "runtime/bind/runtime_start.h"
#include "runtime/library/values.h"

namespace {

// Starts the runtime for one benchmark function and stops it on scope exit, after the values
// declared later in that function are destroyed.
struct Started {
  Started() { start_runtime(PlatformSetting()); }
  ~Started() { stop_runtime(); }
};

// v is made once, so each iteration times only the construction and destruction of copy.
void BM_ValueCopyRelease(benchmark::State& state) {
  Started rt;
  ScriptValue v = make_values1(ScriptValue::from_int(1));
  for (auto _ : state) {
    ScriptValue copy = v;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_ValueCopyRelease);

void BM_RuntimeAllocFree(benchmark::State& state) {
  Started rt;
  // Sizes run up to 248 bytes. runtime_free is given the same size that was passed to
  // runtime_alloc.
  const std::size_t size = std::size_t(state.range(0));
  for (auto _ : state) {
    void* p = runtime_alloc(size);
    benchmark::DoNotOptimize(p);
    runtime_free(p, size);
  }
}
BENCHMARK(BM_RuntimeAllocFree)->Arg(8)->Arg(32)->Arg(64)->Arg(128)->Arg(248);

void BM_MallocFree(benchmark::State& state) {
  const std::size_t size = std::size_t(state.range(0));
  for (auto _ : state) {
    void* p = std::malloc(size);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
}
BENCHMARK(BM_MallocFree)->Arg(8)->Arg(32)->Arg(64)->Arg(128)->Arg(248);

// The per-frame step with n young objects that all survive.
void BM_YoungStepSurvivors(benchmark::State& state) {
  // kept holds every object for the whole run, so each object is still reachable at every young
  // step.
  Started rt;
  std::vector<ScriptValue> kept;
  for (int64_t i = 0; i < state.range(0); ++i) kept.push_back(make_values1(ScriptValue::from_int(int32_t(i))));
  for (auto _ : state) runtime().objects.collect_young();
}
BENCHMARK(BM_YoungStepSurvivors)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A full collection over 100k objects, 10% of them in garbage two-cycles that
// are rebuilt every iteration.
void BM_FullCollection(benchmark::State& state) {
  Started rt;
  std::vector<ScriptValue> kept;
  // 90000 kept objects plus 5000 pairs, which is 10000 more objects, make 100000, and 10% of those
  // are garbage.
  for (int i = 0; i < 90000; ++i) kept.push_back(make_values1(ScriptValue::from_int(i)));
  for (auto _ : state) {
    state.PauseTiming();
    // b holds a, and a's tail is set to b, forming a two-cycle. Once both locals go out of scope,
    // only the cycle's own references remain.
    for (int i = 0; i < 5000; ++i) {
      ScriptValue a = make_values1(ScriptValue::from_int(i));
      ScriptValue b = make_values1(a);
      static_cast<Values*>(a.object())->tail = b;
    }
    state.ResumeTiming();
    full_gc();
  }
}
BENCHMARK(BM_FullCollection)->Unit(benchmark::kMillisecond);

}  // namespace
