// Arbitrary text as an actor's command table ("/code/command.dat"). An
// accepted table must write back to text that reads to the same table, and
// every command in it must run through the recogniser over a few histories
// without reading past them.
#include <string>

#include "engine/input/command_archive.h"
#include "engine/input/command_match.h"
#include "fuzz_support.h"

using namespace pitvane::engine;

namespace {
// Histories the recogniser walks: empty, everything held, and a pattern
// drawn from the input so that commands can really match.
std::vector<ButtonHistory> histories(const uint8_t* data, std::size_t size) {
  std::vector<ButtonHistory> out(3, makeEmptyHistory());
  for (int i = 0; i < kHistoryLength; ++i) {
    out[1].push_front(0xFFFFFFFFu);
    ButtonWord word = size ? ButtonWord(data[std::size_t(i) % size]) : 0;
    out[2].push_front(word | (word << 8) | (word << 24));
  }
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(fuzz_text(data, size));
  CCommand table;
  if (!readCommandArchiveText(text, table).empty()) return 0;
  const std::string written = writeCommandArchiveText(table);
  CCommand again;
  if (!readCommandArchiveText(written, again).empty()) __builtin_trap();
  if (again.command_map != table.command_map) __builtin_trap();
  for (const ButtonHistory& history : histories(data, size)) {
    for (const auto& [name, preset] : table.command_map) {
      ConsumedTable consumed;
      (void)matchCommand(preset, history, consumed);
    }
  }
  return 0;
}
