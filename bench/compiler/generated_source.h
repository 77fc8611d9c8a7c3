// What the compiler benchmarks share: a started runtime and generated
// sources of one shape, so that parse and compile times per 1,000 lines
// measure the same kind of code.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "runtime/bind/runtime_start.h"

struct StartedRuntime {
  StartedRuntime() { start_runtime(PlatformSetting()); }
  ~StartedRuntime() { stop_runtime(); }
};

constexpr int GENERATED_LINES = 10000;

// `prelude`, then ten-line units filling GENERATED_LINES: a class with
// instance variables and an accessor, and a function with a parameter
// default and a literal result around the three lines of `function_middle`,
// which each benchmark picks for the parts of the compiler it exercises.
inline std::string generated_source(std::string_view prelude, std::string_view function_middle) {
  const int prelude_lines = static_cast<int>(std::count(prelude.begin(), prelude.end(), '\n'));
  std::string text(prelude);
  for (int unit = 0; unit < (GENERATED_LINES - prelude_lines) / 10; ++unit) {
    std::string n = std::to_string(unit);
    text += "class Actor" + n + "(Base) {\n";
    text += "    _speed: 1.5; -_name: \"actor " + n + "\";\n";
    text += "    update(dt) { x += _speed * dt; if (x > 640) x = 0; }\n";
    text += "}\n";
    text += "fun step" + n + "(list, limit: 10) {\n";
    text += function_middle;
    text += "    return total, [a: 1, b: 0x1F, c: 3.25e2];\n";
    text += "}\n";
  }
  return text;
}

// The time per 1,000 generated lines, next to the time per whole source.
inline void count_time_per_thousand_lines(benchmark::State& state) {
  state.counters["ms/1000 lines"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * GENERATED_LINES / 1000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
