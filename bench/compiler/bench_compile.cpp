// The whole compiler over a generated 10,000-line source: parse, scope
// passes, generation and finishing (reported per 1,000 lines), and the full
// collection that the runtime runs after each compile.
#include <benchmark/benchmark.h>

#include <string>

#include "compiler/compile_driver.h"
#include "generated_source.h"
#include "runtime/object/full_collection.h"
#include "runtime/text/string_value.h"

namespace {

// Code that compiles cleanly, with a closure, calls and try in the function.
const std::string& source_text() {
  static const std::string text =
      generated_source("Base: class { }; x: 0;\n",
                       "    total: 0; scale: |v| v * 2; // running sum\n"
                       "    for (i: 0; i < limit; i++) total += scale(list[i]) + (i << 1);\n"
                       "    try { total = total / limit; } catch (e) { total = 0; } finally { x++; }\n");
  return text;
}

void BM_CompileSource(benchmark::State& state) {
  StartedRuntime runtime;
  for (auto _ : state) {
    ScriptValue unit = compile_source(source_text(), ScriptString::make("bench.xylo"));
    if (!unit.truthy()) state.SkipWithError("the generated source does not compile");
    benchmark::DoNotOptimize(unit);
    state.PauseTiming();
    unit.reset();
    full_gc();
    state.ResumeTiming();
  }
  count_time_per_thousand_lines(state);
}
BENCHMARK(BM_CompileSource)->Unit(benchmark::kMillisecond);

// The collection after a compile: the unit is still held, as the runtime's
// caller holds it when it runs the collection.
void BM_CollectAfterCompile(benchmark::State& state) {
  StartedRuntime runtime;
  for (auto _ : state) {
    state.PauseTiming();
    ScriptValue unit = compile_source(source_text(), ScriptString::make("bench.xylo"));
    state.ResumeTiming();
    full_gc();
    state.PauseTiming();
    unit.reset();
    full_gc();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CollectAfterCompile)->Unit(benchmark::kMillisecond);

}  // namespace
