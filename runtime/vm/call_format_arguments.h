// The arguments of the native call in progress, as a formatter reads them:
// calling a string or a Text fills the placeholders straight from the call's
// registers, with no Arguments object built in between.
#pragma once
#include "runtime/vm/interpreter.h"
#include "runtime/text/text_format.h"

class CallFormatArguments final : public FormatArguments {
 public:
  explicit CallFormatArguments(Interpreter* in) : in_(in) {}

  int32_t positional_count() const override { return in_->frame->ordered; }
  ScriptValue positional(int32_t index) const override { return in_->reg(index); }
  // Named arguments follow the ordered ones as (name, value) register pairs.
  ScriptValue named(const ScriptValue& name) const override {
    int32_t first = in_->frame->ordered;
    for (int32_t i = 0; i < in_->frame->named; ++i)
      if (ScriptValue::raw_equal(in_->reg(first + 2 * i), name)) return in_->reg(first + 2 * i + 1);
    return ScriptValue::undefined();
  }

 private:
  Interpreter* in_;
};
