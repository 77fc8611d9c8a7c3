// The two executors with a source: characters of a text or stream, and the
// values of an iteration.
#include "runtime/host/ch_code_lib.h"
#include "runtime/core/runtime.h"
#include "runtime/text/string_value.h"
#include "runtime/xpat/xpat_executor.h"

// These are the out-of-line destructors of the abstract source interfaces.
CharSource::~CharSource() = default;
ValueIteration::~ValueIteration() = default;

// One value per character; a character never runs past the end of the text,
// whatever its lead byte promises.
int32_t TextCharSource::read_chars(ScriptValue* slots, int32_t room) {
  int32_t stored = 0;
  // Each character becomes its own string. Fewer than room values come back only once the text is
  // used up.
  while (stored < room && offset_ < text_.size()) {
    std::size_t length = runtime().ch_code->char_length_in(text_.data() + offset_, text_.size() - offset_);
    slots[stored++] = ScriptString::make(text_.data() + offset_, static_cast<uint32_t>(length));
    offset_ += length;
  }
  return stored;
}

StreamExecutor::StreamExecutor(CharSource* source, const ScriptValue& source_name)
    : Executor(source_name), source_(source) {}

// The executor owns its source.
StreamExecutor::~StreamExecutor() { delete source_; }

ScriptValue StreamExecutor::make(CharSource* source, const ScriptValue& source_name) {
  return create<StreamExecutor>(source, source_name);
}

ScriptValue StreamExecutor::make_from_text(std::string_view text, const ScriptValue& source_name) {
  return make(new TextCharSource(text), source_name);
}

int32_t StreamExecutor::read_values(ScriptValue* slots, int32_t room) {
  // A missing source reads as an ended input.
  return source_ ? source_->read_chars(slots, room) : 0;
}

void StreamExecutor::visit_children(int delta) {
  Executor::visit_children(delta);
  // The base executor's values are reported first, then those held by the source.
  if (source_) source_->visit(delta);
}

void StreamExecutor::release_members() {
  // The source gives up its values before the base executor releases its own.
  if (source_) source_->release();
  Executor::release_members();
}

bool ValueListIteration::step(bool first, ScriptValue& out) {
  // A first step restarts at index 0. Later steps continue from next_.
  if (first) next_ = 0;
  if (next_ >= values_.size()) return false;
  out = values_[next_++];
  return true;
}

void ValueListIteration::visit(int delta) {
  for (const ScriptValue& v : values_) gc_visit_value(delta, v);
}

IteratorExecutor::IteratorExecutor(ValueIteration* iteration, const ScriptValue& source_name)
    : Executor(source_name), iteration_(iteration) {}

// The executor owns the iteration and deletes it here unless reading already ended it.
IteratorExecutor::~IteratorExecutor() { delete iteration_; }

ScriptValue IteratorExecutor::make(ValueIteration* iteration, const ScriptValue& source_name) {
  return create<IteratorExecutor>(iteration, source_name);
}

// An ended iteration is dropped, so the input stays ended however often it is
// asked again.
int32_t IteratorExecutor::read_values(ScriptValue* slots, int32_t room) {
  if (!iteration_) return 0;
  for (int32_t stored = 0; stored < room; ++stored) {
    // first_step_ is true only for the very first step over the executor's life, so later reads
    // continue the same iteration.
    bool first = first_step_;
    first_step_ = false;
    if (!iteration_->step(first, slots[stored])) {
      // The iteration is released, deleted and set to null, so every later read returns 0 without
      // stepping.
      iteration_->release();
      delete iteration_;
      iteration_ = nullptr;
      return stored;
    }
  }
  // A full batch means the iteration may hold more values.
  return room;
}

void IteratorExecutor::visit_children(int delta) {
  Executor::visit_children(delta);
  if (iteration_) iteration_->visit(delta);
}

void IteratorExecutor::release_members() {
  // The iteration gives up its values before the base executor releases its own.
  if (iteration_) iteration_->release();
  Executor::release_members();
}
