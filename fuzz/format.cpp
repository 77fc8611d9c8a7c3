// Arbitrary format strings with arbitrary arguments: positional and named
// values of every plain kind, containers among them, chosen by the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "runtime/library/array.h"
#include "runtime/text/identifiers.h"
#include "runtime/text/string_value.h"
#include "runtime/text/text_format.h"

namespace {
// Each call reads a choice from 0 to 9, and both 8 and 9 fall to the default case, so arrays come
// up twice as often as any other kind. An array holds up to four values; a default pick at depth 4
// or deeper returns the depth as an integer, so arrays nest at most four levels, depths 0 to 3.
ScriptValue make_value(FuzzedDataProvider& in, int depth) {
  switch (in.ConsumeIntegralInRange<int>(0, 9)) {
    case 0:
      return null_value;
    case 1:
      return undefined_value;
    case 2:
      return ScriptValue::from_bool(in.ConsumeBool());
    case 3:
      return ScriptValue::from_int(in.ConsumeIntegral<int32_t>());
    case 4:
      // A narrow range beside the full one in case 3, so small numbers turn up often instead of
      // rarely.
      return ScriptValue::from_int(in.ConsumeIntegralInRange<int32_t>(-1000, 1000));
    case 5:
      return ScriptValue::from_float(in.ConsumeFloatingPoint<float>());
    case 6: {
      std::string text = in.ConsumeRandomLengthString(64);
      return ScriptString(text.data(), uint32_t(text.size()));
    }
    case 7: {
      // Fixed texts shaped like numbers in several notations, plus the empty text; the index range
      // 0 to 9 covers all ten entries.
      static const char* numbers[] = {"12", "-7", "2.5", "1e40", "-0", " 3", "0x10", "nan", "inf", ""};
      return ScriptString(numbers[in.ConsumeIntegralInRange<int>(0, 9)]);
    }
    default: {
      if (depth > 3) return ScriptValue::from_int(depth);
      ScriptValue array = new_array(0);
      int n = in.ConsumeIntegralInRange<int>(0, 4);
      for (int i = 0; i < n; ++i) array_of(array)->push_back(make_value(in, depth + 1));
      return array;
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_start_runtime();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Once the input is spent, the provider's reads give empty strings and range minimums, so a
  // short input formats an empty string with no arguments.
  FuzzedDataProvider in(data, size);
  {
    std::string format = in.ConsumeRandomLengthString(512);
    std::vector<ScriptValue> positional;
    std::vector<NamedArgument> named;
    int positional_count = in.ConsumeIntegralInRange<int>(0, 8);
    for (int i = 0; i < positional_count; ++i) positional.push_back(make_value(in, 0));
    int named_count = in.ConsumeIntegralInRange<int>(0, 4);
    for (int i = 0; i < named_count; ++i) {
      std::string name = in.ConsumeRandomLengthString(12);
      // An empty name becomes the argument's index, so no name is empty, though it may repeat an
      // earlier one, as when the input gives "1" and the second name is empty.
      if (name.empty()) name = std::to_string(i);
      ScriptValue value = make_value(in, 0);
      named.push_back({ScriptIdentifier(name.data(), uint32_t(name.size())), value});
    }
    FormatArgumentList arguments(positional, named);
    std::string text = format_to_text(format, arguments);
    // The same arguments go through the value entry too; only a string result is compared with the
    // text.
    ScriptValue made = format_string(ScriptString(format.data(), uint32_t(format.size())), arguments);
    // Both entries format the same way.
    if (made.is_string() && string_view_of(made) != text) __builtin_trap();
  }
  // Runs after the block closes, so the block's values are no longer held here during the
  // collection.
  fuzz_finish_input();
  return 0;
}
