// The front end over a generated 10,000-line source: tokens per second from
// the token reader alone, and a whole parse (reported per 1,000 lines).
#include <benchmark/benchmark.h>

#include <string>

#include "compiler/script_parser.h"
#include "compiler/token_reader.h"
#include "runtime/runtime_start.h"
#include "runtime/string_value.h"
#include "runtime/xpat_executor.h"

namespace {

struct StartedRuntime {
    StartedRuntime() { start_runtime(PlatformSetting()); }
    ~StartedRuntime() { stop_runtime(); }
};

constexpr int LINES = 10000;

// Ten-line units of ordinary script code: a class, a function with loops,
// calls, literals and a block call, so every part of the reader is used.
std::string generated_source() {
    std::string text;
    for (int unit = 0; text.size() < 1 || unit < LINES / 10; ++unit) {
        std::string n = std::to_string(unit);
        text += "class Actor" + n + "(Base) {\n";
        text += "    _speed: 1.5; -_name: \"actor " + n + "\";\n";
        text += "    update(dt) { x += _speed * dt; if (x > 640) x = 0; }\n";
        text += "}\n";
        text += "fun step" + n + "(list, limit: 10) {\n";
        text += "    total: 0; // running sum\n";
        text += "    for (i: 0; i < limit; i++) total += list[i] * 2 + (i << 1);\n";
        text += "    list { |v| p(%f(value %(v)s), v.to_s ~ \"!\"); }\n";
        text += "    return total, [a: 1, b: 0x1F, c: 3.25e2];\n";
        text += "}\n";
    }
    return text;
}

const std::string& source_text() {
    static const std::string text = generated_source();
    return text;
}

void BM_TokenReader(benchmark::State& state) {
    StartedRuntime runtime;
    uint64_t tokens = 0;
    for (auto _ : state) {
        ScriptValue source = StreamExecutor::make_from_text(source_text(), ScriptString::make("bench.xylo"));
        ScriptValue reader_value = TokenReader::make(source);
        TokenReader* reader = TokenReader::from_value(reader_value);
        for (;;) {
            ScriptValue t = reader->read_token();
            if (is_end_token(t)) break;
            if (token_kind(t) == TOKEN_IDENTIFIER) reader->read_name();
            Executor::from_value(source)->drop_consumed_pages();
        }
        tokens += reader->tokens_made();
        state.PauseTiming();
        full_gc();
        state.ResumeTiming();
    }
    state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TokenReader)->Unit(benchmark::kMillisecond);

// The whole parse of the 10,000 lines; the per-1,000-lines time is the
// reported time divided by ten (also given as a counter).
void BM_ParseSource(benchmark::State& state) {
    StartedRuntime runtime;
    uint64_t tokens = 0;
    for (auto _ : state) {
        ScriptValue source = StreamExecutor::make_from_text(source_text(), ScriptString::make("bench.xylo"));
        ScriptParser parser;
        parser.parse_source(source);
        if (Executor::from_value(source)->has_errors()) state.SkipWithError("the generated source has errors");
        tokens += parser.reader()->tokens_made();
        benchmark::DoNotOptimize(Executor::from_value(source)->tree());
        state.PauseTiming();
        full_gc();
        state.ResumeTiming();
    }
    state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
    state.counters["ms/1000 lines"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * LINES / 1000.0,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParseSource)->Unit(benchmark::kMillisecond);

}  // namespace
