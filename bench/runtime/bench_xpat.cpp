// Pattern matching throughput on 1 MB inputs: an identifier scanner, a CSV
// splitter and a nested-parentheses grammar, each run as `match` calls over
// one executor; with the memo's size and memory after the input is done.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "runtime/bind/runtime_start.h"
#include "tests/runtime/xpat_builders.h"

namespace {
using namespace xp;

// Every generator aims at this size: 1 << 20 is 1,048,576 bytes.
constexpr std::size_t INPUT_SIZE = 1 << 20;

struct Started {
  Started() { start_runtime(PlatformSetting()); }
  ~Started() { stop_runtime(); }
};

std::string program_text() {
  // A fixed seed gives the same text on every run, so timings compare across runs; the final
  // resize cuts the last word so the text is exactly INPUT_SIZE bytes.
  std::mt19937 random(11);
  static const char* words[] = {"value ", "count_1 ", "= ", "x", "(", ") ", "+ ", "42 ", ";\n", "_tmp "};
  std::string out;
  while (out.size() < INPUT_SIZE) out += words[random() % 10];
  out.resize(INPUT_SIZE);
  return out;
}

std::string csv_text() {
  // Rows of six numbers from 0 to 99999 joined by commas; the final resize may cut the last row in
  // the middle of a field.
  std::mt19937 random(12);
  std::string out;
  while (out.size() < INPUT_SIZE) {
    for (int field = 0; field < 6; ++field) {
      if (field) out += ',';
      out += std::to_string(random() % 100000);
    }
    out += '\n';
  }
  out.resize(INPUT_SIZE);
  return out;
}

// Balanced groups up to eight deep with letters between the parentheses.
std::string nested_text() {
  std::mt19937 random(13);
  std::string out;
  int depth = 0;
  // Each step adds one byte, so the loop ends at INPUT_SIZE - 16 bytes; the closing run adds at
  // most eight, leaving the text a little under 1 MB and always balanced.
  while (out.size() < INPUT_SIZE - 16) {
    unsigned r = random() % 4;
    // An open refused at depth 8, or a close refused at depth 0, falls through to a letter.
    if (r == 0 && depth < 8) {
      out += '(';
      ++depth;
    } else if (r == 1 && depth > 0) {
      out += ')';
      --depth;
    } else {
      out += char('a' + random() % 26);
    }
  }
  out.append(std::size_t(depth), ')');
  return out;
}

ScriptValue identifier() {
  ScriptValue head = alt(chars("a", "z"), alt(chars("A", "Z"), lit("_")));
  ScriptValue tail = alt(head, chars("0", "9"));
  return el(E::TYPE_GREED, cat(head, star(tail)));
}

ScriptValue field_end() { return alt(lit(","), el(E::TYPE_EOL)); }

// group: "(" (group | letters)* ")"
ScriptValue group(ScriptValue& declared) {
  // The declaration is made first so that its body can name it: the body then holds the
  // declaration and the declaration holds the body, a cycle that BM_NestedParentheses breaks at
  // its end.
  declared = el(E::TYPE_DECL);
  ScriptValue letters = plus(chars("a", "z"));
  as_element(declared)->param1 = cat(cat(lit("("), star(alt(declared, letters))), lit(")"));
  return declared;
}

void run(benchmark::State& state, const std::string& text, const ScriptValue& pattern) {
  std::size_t matches = 0, memo_entries = 0, memo_bytes = 0;
  for (auto _ : state) {
    // A fresh input per iteration, so no pass reuses the previous pass's executor.
    ScriptValue input = text_input(text);
    Executor& e = *Executor::from_value(input);
    matches = 0;
    // Repeated matches walk the input; counting stops at the first failed match or once the input
    // is at its end.
    while (executor_match(e, pattern)) {
      ++matches;
      if (e.at_eos()) break;
    }
    // Read after the last match, so the counters show the memo as the whole input left it in the
    // final iteration.
    memo_entries = match_state(e).memo.size();
    memo_bytes = match_state(e).memo.memory_bytes();
  }
  state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
  state.counters["matches"] = double(matches);
  state.counters["memo_entries"] = double(memo_entries);
  state.counters["memo_MiB"] = double(memo_bytes) / double(1 << 20);
}

void BM_IdentifierScanner(benchmark::State& state) {
  Started rt;
  std::string text = program_text();
  ScriptValue pattern = identifier();
  run(state, text, pattern);
}
BENCHMARK(BM_IdentifierScanner)->Unit(benchmark::kMillisecond);

void BM_CsvSplitter(benchmark::State& state) {
  Started rt;
  std::string text = csv_text();
  ScriptValue pattern = field_end();
  run(state, text, pattern);
}
BENCHMARK(BM_CsvSplitter)->Unit(benchmark::kMillisecond);

void BM_NestedParentheses(benchmark::State& state) {
  Started rt;
  std::string text = nested_text();
  ScriptValue declared;
  ScriptValue pattern = group(declared);
  run(state, text, pattern);
  // The declaration holds itself through its body's graph.
  as_element(declared)->param1.reset();
}
BENCHMARK(BM_NestedParentheses)->Unit(benchmark::kMillisecond);
}  // namespace
