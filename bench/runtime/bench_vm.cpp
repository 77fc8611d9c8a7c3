// The instruction loop on hand-assembled units: a tight Int loop, recursive
// calls, method calls through the caches, fiber round trips and throw/catch.
#include <benchmark/benchmark.h>

#include "runtime/object/lookup_cache.h"
#include "runtime/bind/runtime_start.h"
#include "tests/runtime/code_units.h"

namespace {

struct Started {
  Started() { start_runtime(PlatformSetting()); }
  ~Started() { stop_runtime(); }
};

// while (counter < limit) { body; ++counter; } return result
// Registers from `scratch` on take operator calls and the loop condition.
void emit_counted_loop(Assembler& as, int counter, int limit, int scratch, const Insn& body, int result) {
  int top = as.emit(Insn(OP_TEST_LESS).b(1, counter).b(2, limit).b(3, scratch));
  int branch = as.emit(Insn(OP_BRANCH).b(1, scratch + 1));
  int body_at = as.emit(body);
  as.emit(Insn(OP_INCREMENT).b(1, counter).b(2, counter).b(3, scratch));
  int back = as.emit(Insn(OP_JUMP));
  as.patch(back, 1, top - back);
  int exit = as.emit(Insn(OP_RETURN_VALUES).b(1, result).b(2, 1));
  as.patch(branch, 1, body_at - branch);
  as.patch(branch, 2, exit - branch);
}

// sum = 0; for (i = 0; i < n; ++i) sum += i
ScriptValue sum_loop(int32_t n) {
  Assembler as;
  as.function(0, 0, 0, 0, 0, 5);
  as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 0).b(2, 0));
  as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 1).b(2, 0));
  as.emit(Insn(OP_LOAD_CONST).b(1, 2).w(1, as.constant(ScriptValue::from_int(n))));
  emit_counted_loop(as, 1, 2, 5, Insn(OP_ADD).b(1, 0).b(2, 0).b(3, 1).b(4, 5), 0);
  return as.finish();
}

void BM_IntLoop(benchmark::State& state) {
  Started rt;
  const int32_t n = 1000000;
  ScriptValue unit = sum_loop(n);
  for (auto _ : state) benchmark::DoNotOptimize(call_with(unit, {})[0]);
  state.SetItemsProcessed(state.iterations() * int64_t(n) * 4);  // instructions dispatched
}
BENCHMARK(BM_IntLoop)->Unit(benchmark::kMillisecond);

ScriptValue fib_function() {
  Assembler as;
  return call_with(fib_unit(as), {})[0];
}

void BM_RecursiveFib(benchmark::State& state) {
  Started rt;
  ScriptValue fib = fib_function();
  for (auto _ : state) benchmark::DoNotOptimize(call_with(fib, {ScriptValue::from_int(25)})[0]);
  state.SetItemsProcessed(state.iterations() * 242785);  // calls of fib(25)
}
BENCHMARK(BM_RecursiveFib)->Unit(benchmark::kMillisecond);

// A loop of n method calls on one instance through the member caches.
void BM_MethodCall(benchmark::State& state) {
  Started rt;
  Assembler as;
  begin_class_unit(as, 2, 0);
  int get = as.identifier("get");
  int c1 = define_method(as, 1, get);
  as.emit(Insn(OP_END_CLASS).b(1, 0));
  // r1 = instance; loop n times: r4 = r1.get()
  as.emit(Insn(OP_CALL_VALUE).b(1, 1).b(2, 1).b(3, 0).b(4, 10).b(5, 0));
  as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 2).b(2, 0));
  as.emit(Insn(OP_LOAD_CONST).b(1, 3).w(1, as.constant(ScriptValue::from_int(1000000))));
  emit_counted_loop(as, 2, 3, 8, Insn(OP_CALL_METHOD).b(1, 4).b(2, 1).b(3, 1).w(2, get).b(7, 10).b(8, 0), 4);
  int method = as.here();
  as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 0).b(2, 7));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 1));
  as.patch(c1, 1, as.function(method, 0, 0, 0, 0, 5, {}, "get"));
  ScriptValue unit = as.finish();
  for (auto _ : state) benchmark::DoNotOptimize(call_with(unit, {})[0]);
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_MethodCall)->Unit(benchmark::kMillisecond);

// Resuming a fiber that yields in an endless loop.
void BM_FiberResume(benchmark::State& state) {
  Started rt;
  Assembler as;
  int closure = closure_returning_top_level(as);
  int body = as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 0).b(2, 1));
  int yield = as.emit(Insn(OP_YIELD_VALUES).b(1, 1).b(2, 0).b(3, 0).b(4, 1));
  int back = as.emit(Insn(OP_JUMP));
  as.patch(back, 1, yield - back);
  as.patch(closure, 1, as.function(body, 0, 0, 0, 0, 6));
  ScriptValue fiber = call_with(as.finish(), {})[0];
  for (auto _ : state) benchmark::DoNotOptimize(call_with(fiber, {})[0]);
}
BENCHMARK(BM_FiberResume);

// raise inside a try, caught in the same function.
void BM_ThrowCatch(benchmark::State& state) {
  Started rt;
  Assembler as;
  ScriptValue unit = raise_and_catch_unit(as, Insn(OP_LOAD_SMALL_INT).b(1, 0).b(2, 1));
  for (auto _ : state) benchmark::DoNotOptimize(call_with(unit, {})[0]);
}
BENCHMARK(BM_ThrowCatch);

}  // namespace
