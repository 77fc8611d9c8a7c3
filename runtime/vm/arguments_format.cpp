/*
 * Fills a format string from an Arguments value. format_string reads it through a view over the
 * object's ordered and named parts, and any other value becomes a null view with no positional
 * values.
 */
#include "runtime/vm/arguments_format.h"

#include "runtime/vm/arguments.h"
#include "runtime/text/text_format.h"

namespace {
// An Arguments read in place: its ordered part is the positional list and
// its named pairs answer by name.
class ArgumentsSource final : public FormatArguments {
 public:
  explicit ArgumentsSource(const Arguments* arguments) : arguments_(arguments) {}
  int32_t positional_count() const override { return arguments_ ? arguments_->ordered_count() : 0; }
  ScriptValue positional(int32_t index) const override { return arguments_->ordered[index]; }
  ScriptValue named(const ScriptValue& name) const override {
    if (!arguments_) return ScriptValue::undefined();
    const ValueArray& pairs = arguments_->named;
    // Pairs are scanned in call order, so the first matching name wins; a trailing name with no
    // value after it is never compared.
    for (int32_t i = 0; i + 1 < pairs.count; i += 2)
      if (ScriptValue::raw_equal(pairs[i], name)) return pairs[i + 1];
    return ScriptValue::undefined();
  }

 private:
  const Arguments* arguments_;
};
}  // namespace

ScriptValue format_with_arguments(const ScriptValue& format, const ScriptValue& arguments) {
  return format_string(format, ArgumentsSource(Arguments::of(arguments)));
}
