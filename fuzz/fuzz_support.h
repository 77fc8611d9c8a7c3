// What every fuzz target shares: the runtime started once per process, a
// guarded run of a code unit, and the cleanup after each input so that no
// state carries from one input to the next.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/core/value.h"

// Starts the runtime and installs the compiler. Scripts may touch files by
// relative path: fuzz/run starts every target inside its work directory.
void fuzz_start_runtime();

// Runs a Code unit's top level with the instruction budget set; whatever it
// raises is cleared.
void fuzz_run_unit(const ScriptValue& unit, int64_t budget);

// Clears an error left pending and runs a full collection.
void fuzz_finish_input();

inline std::string_view fuzz_text(const uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}
