/*
 * Implements the Arguments object, which keeps positional values in ordered and named ones in
 * named as flat name, value pairs. The interpreter builds one from the current frame's registers,
 * where the positional values come first and the named pairs follow. The build can skip leading
 * positionals and any named argument whose name is on a list. spread_arguments_into goes the other
 * way, copying an Arguments object's contents into the registers of a call being set up.
 */
#include "runtime/vm/arguments.h"

#include <vector>

#include "runtime/object/class.h"
#include "runtime/code/code.h"
#include "runtime/vm/interpreter.h"
#include "runtime/core/memory.h"

HostClassRecord class_record_Arguments;

namespace {
void free_arguments(ObjectHeader* object) {
  static_cast<Arguments*>(object)->~Arguments();
  runtime_free(object, sizeof(Arguments));
}
// Clears both arrays, dropping their values and their storage.
void release_arguments(ObjectHeader* object) {
  auto* a = static_cast<Arguments*>(object);
  a->ordered.clear();
  a->named.clear();
}
// Visits the header's references, then every value in both arrays, with the same delta.
void visit_arguments(ObjectHeader* object, int delta) {
  auto* a = static_cast<Arguments*>(object);
  a->visit_references(delta);
  a->ordered.visit(delta);
  a->named.visit(delta);
}
constexpr OpsTable make_arguments_ops() {
  OpsTable t = make_ops_table(&class_record_Arguments, 0, sizeof(Arguments), true, free_arguments);
  t.release_members = release_arguments;
  t.visit_children = visit_arguments;
  return t;
}
}  // namespace

const OpsTable Arguments::ops = make_arguments_ops();

Arguments* Arguments::of(const ScriptValue& value) {
  if (value.type() != TYPE_OBJECT || value.object()->ops != &ops) return nullptr;
  return static_cast<Arguments*>(value.object());
}

// A name given again replaces its earlier value in place, so each name appears once and keeps its
// first position; for example, adding a=1, then b=2, then a=3 leaves [a, 3, b, 2].
void Arguments::add_named(const ScriptValue& name, const ScriptValue& value) {
  for (int32_t i = 0; i < named.count; i += 2) {
    if (ScriptValue::raw_equal(named[i], name)) {
      named[i + 1] = value;
      return;
    }
  }
  named.push_back(name);
  named.push_back(value);
}

ScriptValue Arguments::at(const ScriptValue& key) const {
  // An Int key only indexes the positional values, and out of range, negatives included, gives
  // undefined; an Int is never looked up among the names.
  if (key.is_int()) {
    int32_t i = key.int_bits();
    return i >= 0 && i < ordered.count ? ordered[i] : undefined_value;
  }
  for (int32_t i = 0; i < named.count; i += 2)
    if (ScriptValue::raw_equal(named[i], key)) return named[i + 1];
  return undefined_value;
}

ScriptValue new_arguments() {
  auto* a = new (runtime_alloc(sizeof(Arguments))) Arguments();
  a->init(&Arguments::ops, host_class(&class_record_Arguments));
  a->ordered.init();
  a->named.init();
  return ScriptValue::adopt(a);
}

// Named pair i sits in registers ordered+2i (name) and ordered+2i+1 (value); with 2 positionals
// and 1 pair and first 1, reg 1 is copied, then the pair at regs 2 and 3.
ScriptValue arguments_except(Interpreter* interpreter, int32_t first, const ScriptValue* names, int32_t count) {
  ScriptValue made = new_arguments();
  Arguments* a = Arguments::of(made);
  CallFrame* f = interpreter->frame;
  for (int32_t i = first; i < f->ordered; ++i) a->add(interpreter->reg(i));
  for (int32_t i = 0; i < f->named; ++i) {
    const ScriptValue& name = interpreter->reg(f->ordered + 2 * i);
    bool excluded = false;
    for (int32_t k = 0; k < count && !excluded; ++k) excluded = ScriptValue::raw_equal(names[k], name);
    if (!excluded) a->add_named(name, interpreter->reg(f->ordered + 2 * i + 1));
  }
  return made;
}

ScriptValue arguments_from(Interpreter* interpreter, int32_t first) {
  return arguments_except(interpreter, first, nullptr, 0);
}

// The first params positionals are left out, along with any named argument that bears a
// parameter's name, so the object holds only what the parameters did not take.
ScriptValue arguments_for(Interpreter* interpreter, const Code* code, const FunctionRecord* function) {
  int32_t params = function->variable_count - 1;
  std::vector<ScriptValue> names;
  for (int32_t p = 0; p < params; ++p) names.push_back(code_identifier(code, function->variable_names + uint32_t(p)));
  return arguments_except(interpreter, params, names.data(), params);
}

// The named pairs move up first (from the top, so none overwrites another),
// then the spread values fill the gap and its named pairs follow.
void spread_arguments_into(Interpreter* interpreter, int32_t start, int32_t& ordered, int32_t& named,
                           const ScriptValue& arguments) {
  // Holds its own reference, since the registers the spread value may live in are rewritten below.
  ScriptValue keep = arguments;
  Arguments* a = Arguments::of(keep);
  if (!a) return;
  int32_t d = a->ordered_count(), m = a->named_count();
  // Makes room, counted from start, for all positionals, both sets of named pairs and one more
  // slot.
  interpreter->ensure_registers(interpreter->register_base + start, ordered + d + 2 * (named + m) + 1);
  int32_t named_at = start + ordered;
  // With ordered 1, named 1 and d 2, the existing pair moves from start+1..2 to start+3..4, the
  // spread values fill start+1..2, and the spread's pairs go from start+5.
  for (int32_t i = 2 * named; i-- > 0;) interpreter->reg(named_at + d + i) = interpreter->reg(named_at + i);
  for (int32_t i = 0; i < d; ++i) interpreter->reg(named_at + i) = a->ordered[i];
  int32_t tail = named_at + d + 2 * named;
  for (int32_t i = 0; i < 2 * m; ++i) interpreter->reg(tail + i) = a->named[i];
  // The counts change last, through the references, so the caller's frame sees the new totals.
  ordered += d;
  named += m;
}

void Interpreter::spread_arguments(const ScriptValue& arguments) {
  spread_arguments_into(this, 0, frame->ordered, frame->named, arguments);
}
