// The front end over a generated 10,000-line source: tokens per second from
// the token reader alone, and a whole parse (reported per 1,000 lines).
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/object/full_collection.h"
#include "compiler/script_parser.h"
#include "compiler/token_reader.h"
#include "generated_source.h"
#include "runtime/text/string_value.h"
#include "runtime/xpat/xpat_executor.h"

namespace {

// Loops, literals and a block call in the function, so every part of the
// reader is used.
const std::string& source_text() {
  static const std::string text = generated_source("",
                                                   "    total: 0; // running sum\n"
                                                   "    for (i: 0; i < limit; i++) total += list[i] * 2 + (i << 1);\n"
                                                   "    list { |v| p(%f(value %(v)s), v.to_s ~ \"!\"); }\n");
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
  count_time_per_thousand_lines(state);
}
BENCHMARK(BM_ParseSource)->Unit(benchmark::kMillisecond);

}  // namespace
