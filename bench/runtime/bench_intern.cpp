// Interned lookup: a name that is already in the table (the common case for
// member names) and one that is not (a probe that ends in a miss).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "runtime/host/allocator_lib.h"
#include "runtime/text/identifiers.h"
#include "runtime/text/intern_table.h"
#include "runtime/core/runtime.h"
#include "runtime/text/text_bytes.h"

namespace {

// Opens runtime memory and the intern table without starting the full runtime, then interns the
// given number of names; for example, 1000 gives member_name_0 to member_name_999. The texts stay
// stored so that lookups can present the same bytes again. The destructor releases the table
// before it closes memory, the reverse of setup.
struct InternedRuntime {
  explicit InternedRuntime(uint32_t names) {
    open_runtime_memory(default_allocator_lib());
    runtime().interns.init();
    for (uint32_t i = 0; i < names; ++i) texts.push_back("member_name_" + std::to_string(i));
    // Each temporary ScriptIdentifier is made only so that its name is in the table before timing
    // starts.
    for (const std::string& t : texts) ScriptIdentifier(t.c_str());
  }
  ~InternedRuntime() {
    runtime().interns.release();
    close_runtime_memory();
  }
  std::vector<std::string> texts;
};

void BM_InternHit(benchmark::State& state) {
  InternedRuntime rt(static_cast<uint32_t>(state.range(0)));
  std::size_t i = 0;
  for (auto _ : state) {
    // i modulo the count walks every stored name in turn, so with 100000 names no name repeats
    // until all of them have been looked up.
    const std::string& t = rt.texts[i++ % rt.texts.size()];
    ScriptIdentifier id(t.data(), static_cast<uint32_t>(t.size()));
    benchmark::DoNotOptimize(id.payload);
  }
}
BENCHMARK(BM_InternHit)->Arg(1000)->Arg(100000);

void BM_InternMiss(benchmark::State& state) {
  InternedRuntime rt(static_cast<uint32_t>(state.range(0)));
  std::vector<std::string> absent;
  // These 1024 names use a prefix that no interned text has, so every find misses. The hash is
  // computed inside the timed loop, so it is part of the measured cost.
  for (uint32_t i = 0; i < 1024; ++i) absent.push_back("absent_name_" + std::to_string(i));
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& t = absent[i++ % absent.size()];
    auto length = static_cast<uint32_t>(t.size());
    benchmark::DoNotOptimize(runtime().interns.find(t.data(), length, hash_bytes(t.data(), length)));
  }
}
BENCHMARK(BM_InternMiss)->Arg(1000)->Arg(100000);

void BM_IdentifierNumber(benchmark::State& state) {
  InternedRuntime rt(1000);
  std::vector<ScriptValue> ids;
  for (const std::string& t : rt.texts) ids.push_back(ScriptIdentifier(t.c_str()));
  // Adds one predefined identifier to the 1000 interned ones, so both kinds of identifier go
  // through identifier_number.
  ids.push_back(predefined_identifier(ID_OP_CALL));  // a kept literal
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(identifier_number(ids[i++ % ids.size()]));
}
BENCHMARK(BM_IdentifierNumber);

}  // namespace
