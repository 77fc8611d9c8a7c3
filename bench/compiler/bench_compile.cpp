// The whole compiler over a generated 10,000-line source: parse, scope
// passes, generation and finishing (reported per 1,000 lines), and the full
// collection that the runtime runs after each compile.
#include <benchmark/benchmark.h>

#include <string>

#include "compiler/compile_driver.h"
#include "runtime/runtime_start.h"
#include "runtime/string_value.h"

namespace {

struct StartedRuntime {
    StartedRuntime() { start_runtime(PlatformSetting()); }
    ~StartedRuntime() { stop_runtime(); }
};

constexpr int LINES = 10000;

// Ten-line units that compile cleanly: a class with instance variables and
// accessors, a function with a loop, calls, a closure, try and literals.
std::string generated_source() {
    std::string text = "Base: class { }; x: 0;\n";
    for (int unit = 0; unit < LINES / 10 - 1; ++unit) {
        std::string n = std::to_string(unit);
        text += "class Actor" + n + "(Base) {\n";
        text += "    _speed: 1.5; -_name: \"actor " + n + "\";\n";
        text += "    update(dt) { x += _speed * dt; if (x > 640) x = 0; }\n";
        text += "}\n";
        text += "fun step" + n + "(list, limit: 10) {\n";
        text += "    total: 0; scale: |v| v * 2; // running sum\n";
        text += "    for (i: 0; i < limit; i++) total += scale(list[i]) + (i << 1);\n";
        text += "    try { total = total / limit; } catch (e) { total = 0; } finally { x++; }\n";
        text += "    return total, [a: 1, b: 0x1F, c: 3.25e2];\n";
        text += "}\n";
    }
    return text;
}

const std::string& source_text() {
    static const std::string text = generated_source();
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
    state.counters["ms/1000 lines"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * LINES / 1000.0,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
