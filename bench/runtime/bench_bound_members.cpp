// Library members as scripts reach them: the first lookup on a class (which
// binds all its members), a repeated lookup, and the call of a bound member
// with its receiver test, with a defaulted parameter, and through the stream
// table's bound data.
#include <benchmark/benchmark.h>

#include "runtime/object/lookup_cache.h"
#include "runtime/core/runtime_roots.h"
#include "runtime/bind/runtime_start.h"
#include "runtime/library/array.h"
#include "runtime/io/stream.h"
#include "tests/runtime/assembler.h"

namespace {

struct Started {
  Started() { start_runtime(PlatformSetting()); }
  ~Started() { stop_runtime(); }
};

ScriptValue lookup(const ScriptValue& target, const char* name) {
  int32_t access = -1;
  return *cached_lookup(class_of(target)->value(), ScriptIdentifier(name), &access);
}

// Each iteration needs a fresh runtime; only the first miss is timed.
void BM_FirstLookupBindsArray(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    start_runtime(PlatformSetting());
    ScriptValue a = new_array(0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(lookup(a, "push_back"));
    state.PauseTiming();
    a.reset();
    stop_runtime();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstLookupBindsArray)->Unit(benchmark::kMicrosecond);

void BM_RepeatedLookup(benchmark::State& state) {
  Started rt;
  ScriptValue a = new_array(0);
  ScriptValue klass = class_of(a)->value();
  ScriptValue name = ScriptIdentifier("push_back");
  int32_t access = -1;
  cached_lookup(klass, name, &access);
  for (auto _ : state) benchmark::DoNotOptimize(*cached_lookup(klass, name, &access));
}
BENCHMARK(BM_RepeatedLookup);

void BM_CallBoundMember(benchmark::State& state, const char* name, std::initializer_list<ScriptValue> args) {
  Started rt;
  ScriptValue a = new_array(4);
  ScriptValue member = lookup(a, name);
  for (auto _ : state) benchmark::DoNotOptimize(call_on(a, member, args));
}
BENCHMARK_CAPTURE(BM_CallBoundMember, array_size, "size", {});
BENCHMARK_CAPTURE(BM_CallBoundMember, array_slice_default, "slice", {ScriptValue::from_int(1)});

void BM_CallStreamTableMember(benchmark::State& state) {
  Started rt;
  ScriptValue stream = runtime_roots().stdout_stream;
  int32_t access = -1;
  ScriptValue eos = *cached_lookup(host_class(&class_record_Stream)->value(), ScriptIdentifier("eos"), &access);
  for (auto _ : state) benchmark::DoNotOptimize(call_on(stream, eos));
}
BENCHMARK(BM_CallStreamTableMember);

}  // namespace
