// The instruction loop. One function: hot handlers for the instructions
// that run most and one dense switch for the rest (see run_instructions);
// Int and Float arithmetic, Array and Map indexing and number comparisons
// stay inside it, everything else falls back to an operator member of the
// left operand.
//
// A call or a growth may move the register array, so no pointer into it is
// kept across anything that can call or grow it: the switch reads registers
// through reg() every time, and the hot handlers (see run_instructions) hold
// a base pointer that is taken again after anything that may have moved it.
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "runtime/library/array.h"
#include "runtime/vm/call_direct.h"
#include "runtime/vm/call_fast.h"
#include "runtime/vm/call_general.h"
#include "runtime/object/class.h"
#include "runtime/object/class_walk.h"
#include "runtime/code/code.h"
#include "runtime/code/code_flow.h"
#include "runtime/vm/debug_hooks.h"
#include "runtime/vm/debug_state.h"
#include "runtime/vm/exception_object.h"
#include "runtime/vm/error_builders.h"
#include "runtime/vm/eval_at_level.h"
#include "runtime/vm/constant_method.h"
#include "runtime/vm/function.h"
#include "runtime/core/native_stack.h"
#include "runtime/vm/grow_stack.h"
#include "runtime/text/identifiers.h"
#include "runtime/vm/interpreter.h"
#include "runtime/object/lookup_cache.h"
#include "runtime/object/site_cache.h"
#include "runtime/library/map.h"
#include "runtime/object/send_lookup.h"
#include "runtime/text/string_value.h"
#include "runtime/vm/undefined_names.h"
#include "runtime/code/opcodes.h"

namespace {
// --- arithmetic ---------------------------------------------------------------------------

bool is_number(const ScriptValue& v) { return v.is_int() || v.is_float(); }
double number_of(const ScriptValue& v) { return v.is_int() ? double(v.int_bits()) : double(v.float_bits()); }

// Int arithmetic with 32-bit wrap-around; false for a zero divisor (with
// `zero_division` set) or an operation Ints do not have.
[[gnu::always_inline]] inline bool int_arithmetic(uint8_t op, int32_t x, int32_t y, ScriptValue* out,
                                                  bool* zero_division) {
  uint32_t ux = uint32_t(x), uy = uint32_t(y);
  switch (op) {
    case OP_ADD:
      out->copy_bits(ScriptValue::from_int(int32_t(ux + uy)));
      return true;
    case OP_SUBTRACT:
      out->copy_bits(ScriptValue::from_int(int32_t(ux - uy)));
      return true;
    case OP_MULTIPLY:
      out->copy_bits(ScriptValue::from_int(int32_t(ux * uy)));
      return true;
    case OP_DIVIDE:
      if (y == 0) break;
      out->copy_bits(ScriptValue::from_int(y == -1 ? int32_t(0u - ux) : x / y));
      return true;
    case OP_MODULO:
      if (y == 0) break;
      out->copy_bits(ScriptValue::from_int(y == -1 ? 0 : x % y));
      return true;
    case OP_BIT_AND:
      out->copy_bits(ScriptValue::from_int(x & y));
      return true;
    case OP_BIT_OR:
      out->copy_bits(ScriptValue::from_int(x | y));
      return true;
    case OP_BIT_XOR:
      out->copy_bits(ScriptValue::from_int(x ^ y));
      return true;
    case OP_SHIFT_LEFT:
      out->copy_bits(ScriptValue::from_int(int32_t(ux << (uy & 31))));
      return true;
    case OP_SHIFT_RIGHT:
      out->copy_bits(ScriptValue::from_int(x >> (uy & 31)));
      return true;
    case OP_SHIFT_RIGHT_UNSIGNED:
      out->copy_bits(ScriptValue::from_int(int32_t(ux >> (uy & 31))));
      return true;
    default:
      return false;
  }
  *zero_division = true;
  return false;
}

// Both tags exactly `tag`, tested in one go: the common case of each kind
// of number.
[[gnu::always_inline]] inline bool both_tagged(uint32_t tag, const ScriptValue& a, const ScriptValue& b) {
  return ((a.tag ^ tag) | (b.tag ^ tag)) == 0;
}

// The fast path of a binary operator; false when the operands are not both
// numbers of the right kind (the fallback then calls the operator member).
// `out` is a fresh value with no count to drop, so the number result is
// written over it bit for bit, here and in the helpers beside it.
[[gnu::always_inline]] inline bool arithmetic(uint8_t op, const ScriptValue& a, const ScriptValue& b, ScriptValue* out,
                                              bool* zero_division) {
  // The masked test keeps any Int tagged otherwise exact.
  if (both_tagged(TYPE_INT, a, b) || (a.is_int() && b.is_int()))
    return int_arithmetic(op, a.int_bits(), b.int_bits(), out, zero_division);
  // Two Floats in single precision: a double holds more than twice a
  // float's digits, so rounding the double result of + - * / to float
  // gives the same bits as the single-precision operation. An Int operand
  // may not fit a float exactly, so mixed operands keep the double path.
  if (both_tagged(TYPE_FLOAT, a, b) && op != OP_MODULO) {
    float x = a.float_bits(), y = b.float_bits();
    switch (op) {
      case OP_ADD:
        out->copy_bits(ScriptValue::from_float(x + y));
        return true;
      case OP_SUBTRACT:
        out->copy_bits(ScriptValue::from_float(x - y));
        return true;
      case OP_MULTIPLY:
        out->copy_bits(ScriptValue::from_float(x * y));
        return true;
      case OP_DIVIDE:
        if (y == 0.0f) break;
        out->copy_bits(ScriptValue::from_float(x / y));
        return true;
      default:
        return false;
    }
    *zero_division = true;
    return false;
  }
  if (!is_number(a) || !is_number(b)) return false;
  double x = number_of(a), y = number_of(b);
  switch (op) {
    case OP_ADD:
      out->set_float_bits(float(x + y));
      return true;
    case OP_SUBTRACT:
      out->set_float_bits(float(x - y));
      return true;
    case OP_MULTIPLY:
      out->set_float_bits(float(x * y));
      return true;
    case OP_DIVIDE:
      if (y == 0.0) break;
      out->set_float_bits(float(x / y));
      return true;
    case OP_MODULO:
      if (y == 0.0) break;
      out->set_float_bits(float(std::fmod(x, y)));
      return true;
    default:
      return false;
  }
  *zero_division = true;
  return false;
}

[[gnu::always_inline]] inline bool unary(uint8_t op, const ScriptValue& a, ScriptValue* out) {
  if (a.is_int()) {
    uint32_t x = uint32_t(a.int_bits());
    switch (op) {
      case OP_INCREMENT:
        out->set_int_bits(int32_t(x + 1));
        return true;
      case OP_DECREMENT:
        out->set_int_bits(int32_t(x - 1));
        return true;
      case OP_PLUS:
        out->copy_bits(a);
        return true;
      case OP_NEGATE:
        out->set_int_bits(int32_t(0u - x));
        return true;
      case OP_COMPLEMENT:
        out->set_int_bits(int32_t(~x));
        return true;
      default:
        return false;
    }
  }
  if (a.is_float()) {
    switch (op) {
      // 1 is a float, so the single-precision step equals the rounded
      // double one (see arithmetic).
      case OP_INCREMENT:
        out->set_float_bits(a.float_bits() + 1.0f);
        return true;
      case OP_DECREMENT:
        out->set_float_bits(a.float_bits() - 1.0f);
        return true;
      case OP_PLUS:
        out->copy_bits(a);
        return true;
      case OP_NEGATE:
        out->set_float_bits(-a.float_bits());
        return true;
      default:
        return false;
    }
  }
  return false;
}

// The Map in a value whose class is Map itself (not Set, not a script
// subclass), or null.
[[gnu::always_inline]] inline Map* exact_map(const ScriptValue& v) {
  Map* m = map_of(v);
  return m && !m->is_set() && m->klass == reinterpret_cast<ObjectHeader*>(host_class(&class_record_Map)) ? m : nullptr;
}

const uint16_t* code_start(const CallFrame* f) { return f->code->code.as<uint16_t>(); }

// The instance variable of `self` named `name`: the class's ancestors first,
// then the class itself, code units skipped; the first scope declaring the
// name wins, even when this instance has no slot for it.
ScriptValue* field_slot_by_name(const ScriptValue& self, const ScriptValue& name) {
  if (self.type() != TYPE_OBJECT) return nullptr;
  auto* instance = static_cast<ScriptObject*>(self.object());
  Class* klass = class_of(self);
  if (!klass) return nullptr;
  ScriptValue* slot = nullptr;
  auto declares = [&](Class* c) {
    if (Code::of(c->value()) || !c->code_unit()) return false;
    const auto* record = static_cast<const ClassRecord*>(c->scope);
    for (uint32_t i = 0; i < record->instance_variable_count; ++i) {
      if (!ScriptValue::raw_equal(code_identifier(c->code_unit(), record->instance_variable_names + i), name)) continue;
      const ScriptValue* found = instance->field(i, record);
      slot = found == &undefined_value ? nullptr : const_cast<ScriptValue*>(found);
      return true;
    }
    return false;
  };
  if (!find_ancestor(klass, declares)) declares(klass);
  return slot;
}

ScriptValue field_by_name(const ScriptValue& self, const ScriptValue& name) {
  ScriptValue* slot = field_slot_by_name(self, name);
  return slot ? *slot : undefined_value;
}

void set_field_by_name(const ScriptValue& self, const ScriptValue& name, const ScriptValue& value) {
  if (ScriptValue* slot = field_slot_by_name(self, name)) *slot = value;
}

// Variable `variable` of a scope's Frame, or null. A class body's Frame is
// the class, whose variables are its members: a write to one must tell the
// lookup caches, which keep members' values. Only hand-made code writes
// there; compiled code defines members instead.
[[gnu::always_inline]] inline ScriptValue* frame_variable(Frame* f, uint32_t variable, bool write) {
  if (variable >= uint32_t(f->values.count)) return nullptr;
  if (write && f->ObjectHeader::ops != &Frame::ops) [[unlikely]]
    bump_member_generation();
  return &f->values[int32_t(variable)];
}

// The variable a get_local or set_local instruction names: in the registers
// of an active scope, in a class body's Frame, or in a Frame reached through
// the function's outer chain; null when there is none.
[[gnu::always_inline]] inline ScriptValue* local_slot(Interpreter* in, const uint16_t* pc, bool write) {
  uint32_t variable = op_word(pc, 1);
  int32_t depth = op_byte(pc, 4);
  int32_t active = in->scope_stack.size() - in->frame->scope_base;
  if (depth < active) {
    ScopeEntry& e = in->scope_stack[in->scope_stack.size() - 1 - depth];
    if (e.kind == 2) return frame_variable(static_cast<Frame*>(e.frame.object()), variable, write);
    return variable < uint32_t(e.count) ? &in->registers[e.register_index + int32_t(variable)] : nullptr;
  }
  const ScriptValue* scope = &in->frame->outer;
  for (int32_t i = 0; i < depth - active && scope->truthy(); ++i) scope = &static_cast<Frame*>(scope->object())->parent;
  if (!scope->truthy()) return nullptr;
  return frame_variable(static_cast<Frame*>(scope->object()), variable, write);
}

// A number result over whatever the destination held: numbers are never
// counted, so only the old value needs its count dropped.
[[gnu::always_inline]] inline void store_number(ScriptValue& dst, const ScriptValue& number) {
  if (dst.is_counted()) dst.reset();
  dst.copy_bits(number);
}

// The instance variable of `this` an OP_GET_FIELD or OP_SET_FIELD names:
// variable byte 4 of class scope word 1 of the unit. Null when there is none
// (the read gives undefined, the write does nothing).
[[gnu::always_inline]] inline ScriptValue* field_slot(const CallFrame* f, const uint16_t* pc) {
  const PodArray& classes = f->code->classes;
  uint32_t index = op_word(pc, 1);
  if (index >= uint32_t(classes.count) || f->self.type() != TYPE_OBJECT) return nullptr;
  auto* self = static_cast<ScriptObject*>(f->self.object());
  return self->variables->find(op_byte(pc, 4), classes.as<ClassRecord>() + index);
}

// The file variable a get_file_var or set_file_var instruction names, or
// null (the read gives undefined, the write does nothing).
[[gnu::always_inline]] inline ScriptValue* file_var_slot(const CallFrame* f, const uint16_t* pc) {
  ValueArray& vars = f->code->values_of_class();
  int32_t index = op_word(pc, 1);
  return index < vars.count ? &vars[index] : nullptr;
}

// What every get_ and set_ instruction of a variable does once its lookup
// has found the variable's slot (or none): a read copies it, or undefined,
// into the register; a write stores the register into it when there is one.
[[gnu::always_inline]] inline void move_variable(bool read, ScriptValue& reg, ScriptValue* slot) {
  if (read)
    reg = slot ? *slot : undefined_value;
  else if (slot)
    *slot = reg;
}

// The instance variable a field getter or setter member names in `target`,
// or null (the read gives undefined, the write does nothing).
inline ScriptValue* accessor_slot(const ScriptValue& target, const ScriptValue& accessor) {
  if (target.type() != TYPE_OBJECT) return nullptr;
  return static_cast<ScriptObject*>(target.object())
      ->variables->find(accessor.tag >> 8, accessor.as_pointer<ClassRecord>());
}

// The variable an accessor from a site cache entry names in `target`, or
// null: the entry's accessors were checked against their records when
// stored.
[[gnu::always_inline]] inline ScriptValue* site_accessor_slot(const ScriptValue& target, const ScriptValue& accessor) {
  if (target.type() != TYPE_OBJECT) return nullptr;
  return static_cast<ScriptObject*>(target.object())
      ->variables->find_checked(accessor.tag >> 8, accessor.as_pointer<ClassRecord>());
}

// A property instruction's instance variable, read through a getter from a
// site cache entry. Loaded first: the register written may hold the
// target's last reference, and its release would empty the slot.
[[gnu::always_inline]] inline void read_field(ScriptValue* R, const uint16_t* pc, const ScriptValue& target,
                                              const ScriptValue& getter) {
  const ScriptValue* slot = site_accessor_slot(target, getter);
  R[op_sbyte(pc, 1)] = slot ? *slot : undefined_value;
}
// The same variable written through a setter.
[[gnu::always_inline]] inline void write_field(ScriptValue* R, const uint16_t* pc, const ScriptValue& target,
                                               const ScriptValue& setter) {
  if (ScriptValue* slot = site_accessor_slot(target, setter)) *slot = R[op_sbyte(pc, 5)];
}

// A site cache miss: the instruction's name is read only here, so the hit
// path loads nothing from the frame.
[[gnu::noinline]] const ScriptValue* fill_site_of(SiteEntry& e, ObjectHeader* key, const CallFrame* f,
                                                  uint32_t name_index, bool public_only) {
  return fill_site(f->code->sites, e, key, (*f->identifiers)[name_index], public_only);
}
// The same where the key is the target's class (its place, at a site with
// places, was tested before the call).
[[gnu::noinline]] const ScriptValue* fill_class_site_of(SiteEntry& e, Class* key, const CallFrame* f,
                                                        uint32_t name_index) {
  return fill_class_site(f->code->sites, e, key, (*f->identifiers)[name_index]);
}

// The member named by word `name_index` that this instruction found last in
// `key`, or the one the lookup cache holds (then remembered), or null; it
// looks nothing up, so no script code runs and the registers stay where
// they are. Anything else is the switch's.
[[gnu::always_inline]] inline const ScriptValue* site_member(const CallFrame* f, const uint16_t* pc, ObjectHeader* key,
                                                             uint32_t name_index, bool public_only) {
  SiteEntry* e = f->code->site_at(pc);
  if (const ScriptValue* found = site_find(e, key)) return found;
  return fill_site_of(*e, key, f, name_index, public_only);
}

// After the switch's lookup of word `name_index` in `key` for this
// instruction: its site remembers what the lookup kept, so the hot handler
// finds it next time without a lookup. A site already holding the key (the
// general handler looks up members the hot one found but could not use) is
// left as it is: storing again would push out the other class.
void remember_site(const CallFrame* f, const uint16_t* pc, ObjectHeader* key, uint32_t name_index, bool public_only) {
  SiteEntry* e = f->code->site_at(pc);
  if (!site_find(e, key)) fill_site_of(*e, key, f, name_index, public_only);
}

// A keyed call whose member the hot handler may take from a site: a fixed
// name, a secondary key in a register, ordered arguments only.
[[gnu::always_inline]] inline bool keyed_site_call(const uint16_t* pc) {
  return vm::operand_byte<OP_CALL_METHOD_EXT, opcode_operands::FLAGS>(pc) == CALL_SECONDARY_IN_REGISTER &&
         vm::operand_byte<OP_CALL_METHOD_EXT, opcode_operands::NAMED>(pc) == 0;
}

// After the switch's lookup of a keyed call: its site remembers what the
// secondary cache kept.
void remember_keyed_site(const CallFrame* f, const uint16_t* pc, Class* key, uint32_t name_index,
                         const ScriptValue& secondary) {
  fill_keyed_site(f->code->sites, *f->code->site_at(pc), key, (*f->identifiers)[name_index], secondary);
}

// The same for a public member of the target's own class. A site meeting
// many classes finds each in its place here, without a call.
[[gnu::always_inline]] inline const ScriptValue* cached_public_member(const CallFrame* f, const uint16_t* pc,
                                                                      const ScriptValue& target, uint32_t name_index) {
  Class* key = class_of(target);
  SiteEntry* e = f->code->site_at(pc);
  if (const ScriptValue* found = site_find(e, key)) return found;
  if (const SitePlaces* places = site_places(e))
    if (const ScriptValue* found = places_find(places, key, key->site_serial)) return found;
  return fill_class_site_of(*e, key, f, name_index);
}

// The fast paths of the hot handlers, one instance per opcode so that the
// operator folds away; false leaves everything to the general case.
template <uint8_t OP>
[[gnu::always_inline]] inline bool binary_fast(ScriptValue* R, const uint16_t* pc) {
  ScriptValue result;
  bool zero = false;
  if (!arithmetic(OP, R[op_sbyte(pc, 2)], R[op_sbyte(pc, 3)], &result, &zero)) return false;
  store_number(R[op_sbyte(pc, 1)], result);
  return true;
}

template <uint8_t OP>
[[gnu::always_inline]] inline bool binary_small_fast(ScriptValue* R, const uint16_t* pc) {
  ScriptValue result;
  bool zero = false;
  if (!arithmetic(OP, R[op_sbyte(pc, 2)], ScriptValue::from_int(op_sbyte(pc, 3)), &result, &zero)) return false;
  store_number(R[op_sbyte(pc, 1)], result);
  return true;
}

template <uint8_t OP>
[[gnu::always_inline]] inline bool unary_fast(ScriptValue* R, const uint16_t* pc) {
  ScriptValue result;
  if (!unary(OP, R[op_sbyte(pc, 2)], &result)) return false;
  store_number(R[op_sbyte(pc, 1)], result);
  return true;
}

// update_file_var on numbers: the result goes straight into the variable.
[[gnu::always_inline]] inline bool update_fast(ScriptValue* R, ValueArray& vars, const uint16_t* pc) {
  int32_t index = op_word(pc, 1);
  if (index >= vars.count) return false;
  ScriptValue& variable = vars[index];
  bool reads = op_byte(pc, 7) & UPDATE_READS_VARIABLE;
  const ScriptValue* lhs = reads ? &variable : &R[op_sbyte(pc, 1)];
  uint8_t op = op_byte(pc, 5);
  const ScriptValue& rhs = R[op_sbyte(pc, 4)];
  // The commonest update, s += v with both of one kind, without the
  // dispatch on the operation and the kinds. A variable with a count to
  // drop (only one not read here can have one) takes the way below.
  if (op == OP_ADD && lhs->tag == rhs.tag && !variable.is_counted()) [[likely]] {
    if (rhs.tag == TYPE_INT) {
      variable.payload = uint32_t(lhs->int_bits()) + uint32_t(rhs.int_bits());
      variable.tag = TYPE_INT;
      return true;
    }
    if (rhs.tag == TYPE_FLOAT) {
      float sum = lhs->float_bits() + rhs.float_bits();  // as arithmetic() rounds it
      variable.payload = std::bit_cast<uint32_t>(sum);
      variable.tag = TYPE_FLOAT;
      return true;
    }
  }
  ScriptValue result;
  bool zero = false;
  if (op < OP_ADD ? !unary(op, *lhs, &result) : !arithmetic(op, *lhs, rhs, &result, &zero)) return false;
  store_number(variable, result);
  return true;
}

// A number comparison decided without a call: 1 or 0, or -1 for the
// operator member.
[[gnu::always_inline]] inline int compare_fast(uint8_t op, const ScriptValue& a, const ScriptValue& b) {
  // A Float pair compares the same in single precision; an Int pair
  // tagged otherwise compares exactly in double below.
  if (both_tagged(TYPE_INT, a, b))
    return op == OP_TEST_EQUAL ? a.int_bits() == b.int_bits() : a.int_bits() < b.int_bits();
  if (both_tagged(TYPE_FLOAT, a, b))
    return op == OP_TEST_EQUAL ? a.float_bits() == b.float_bits() : a.float_bits() < b.float_bits();
  if (!is_number(a) || !is_number(b)) return -1;
  return op == OP_TEST_EQUAL ? number_of(a) == number_of(b) : number_of(a) < number_of(b);
}

// A keyed call of a method that only compares `this` with its parameter
// (`(i & 7).op_lt#Int(4)`), on two numbers, with one result wanted: the
// comparison is decided here and the call's next instruction returned;
// null leaves the call to be made. The guards are those of entering the
// method (no hook, no budget, a frame to spare), so a call this skips is
// one that would have run the same comparison and returned.
[[gnu::noinline]] const uint16_t* compared_in_place(Interpreter* in, ScriptValue* R, const ScriptValue& callee,
                                                    const ScriptValue& self, const uint16_t* pc) {
  if (callee.type() != TYPE_METHOD) return nullptr;
  const auto* m = callee.as_pointer<const Method>();
  const ComparisonShape& shape = m->function->comparison;
  const uint8_t test = shape.test;
  if (test == 0) return nullptr;
  // Such a method takes exactly its one parameter (its plain arity is 1).
  const vm::FastCall call = vm::call_of<OP_CALL_METHOD_EXT>(pc);
  if (call.need != 1 || call.ordered != 1 || !vm::call_unobserved_with_room(in, m, call)) return nullptr;
  const ScriptValue& parameter = R[call.argument_base];
  const bool parameter_first = shape.parameter_first;
  int holds = compare_fast(test, parameter_first ? parameter : self, parameter_first ? self : parameter);
  if (holds < 0) return nullptr;
  store_number(R[call.result_register], ScriptValue::from_bool((holds == 1) == shape.result_when_holds));
  return call.next_pc;
}

// What a member-call instruction other than a property read asks of its
// call, as its handler made it. Apart, so that the property read's way
// (returned_in_place makes that call itself) keeps its call in registers.
[[gnu::noinline]] vm::FastCall member_call_at(const uint16_t* pc) {
  switch (op_byte(pc, 0)) {
    case OP_SET_PROPERTY:
      return vm::property_call(pc, false);
    case OP_CALL_METHOD:
      return vm::call_of<OP_CALL_METHOD>(pc);
    case OP_CALL_METHOD_EXT:
      return vm::call_of<OP_CALL_METHOD_EXT>(pc);
    default:
      return vm::call_of<OP_CALL_VALUE>(pc);
  }
}

// A call of a function that only returns a constant (`step() { return 1; }`)
// with no arguments: the constant goes where a return would have put it and
// the call's next instruction is returned; null leaves the call to the
// switch. Taken only where the loop would have entered the function itself
// (no hook, no budget, a frame and registers to spare), so a call hook still
// sees the call and the last frame still overflows.
[[gnu::noinline]] const uint16_t* returned_in_place(Interpreter* in, const ScriptValue& callee, const uint16_t* pc) {
  // A property read, the commonest, without the switch.
  const vm::FastCall call = op_byte(pc, 0) == OP_GET_PROPERTY ? vm::property_call(pc, true) : member_call_at(pc);
  const auto* m = static_cast<const Method*>(callee.object());
  if (call.ordered != 0 || call.need > 1 || !vm::call_unobserved_with_room(in, m, call)) return nullptr;
  // The frame's fields first: the result's store may free what the register
  // held, and less has to survive that call.
  in->result_register = call.result_register;
  in->frame->state = 2;
  in->frame->pc = call.next_pc;
  if (call.need == 1) in->reg(call.result_register) = returned_constant(m->entry, m->code_unit());
  return call.next_pc;
}
}  // namespace

// --- arithmetic instructions off the fast path --------------------------------------------

namespace vm {
// A unary arithmetic instruction's whole work: the number case, else the
// operator member with no argument. Continues at `next` after a number.
[[gnu::always_inline]] inline const uint16_t* unary_instruction(Interpreter* in, uint8_t op, const uint16_t* pc,
                                                                const uint16_t* next, int32_t dst, int32_t src,
                                                                int32_t arg) {
  ScriptValue result;
  if (unary(op, in->reg(src), &result)) {
    in->reg(dst).take(result);
    return next;
  }
  CallRequest r;
  fill_call(r, {pc, next, dst, 1, arg, 0});
  r.target = in->reg(src);
  return call_operator(in, ID_OP_INC + (op - OP_INCREMENT), r);
}

// A binary arithmetic instruction's whole work: numbers, a zero divisor, or
// the operator member (its assigning form for a compound assignment) with
// the right operand copied to `arg`.
[[gnu::always_inline]] inline const uint16_t* binary_instruction(Interpreter* in, uint8_t op, const uint16_t* pc,
                                                                 const uint16_t* next, int32_t dst, int32_t lhs,
                                                                 const ScriptValue& right, int32_t arg, bool assign) {
  ScriptValue result;
  bool zero = false;
  if (op != OP_CONCAT && arithmetic(op, in->reg(lhs), right, &result, &zero)) {
    in->reg(dst).take(result);
    return next;
  }
  if (zero) {
    in->reg(dst).reset();
    raise_zero_division(in);
    return in->throw_pending(pc);
  }
  CallRequest r;
  fill_call(r, {pc, next, dst, 1, arg, 1});
  r.target = in->reg(lhs);
  in->reg(arg) = right;
  return call_operator(in, (assign ? ID_OP_ADD_ASSIGN : ID_OP_ADD) + (op - OP_ADD), r);
}

// update_file_var when the hot handler did not finish it: the variable's
// value into b1 if the instruction reads it, then the operation into b1;
// the set_file_var after it stores the result.
const uint16_t* update_file_var_instruction(Interpreter* in, const uint16_t* pc) {
  int32_t value = op_sbyte(pc, 1);
  if (op_byte(pc, 7) & UPDATE_READS_VARIABLE) {
    const ValueArray& vars = in->frame->code->values_of_class();
    int32_t index = op_word(pc, 1);
    in->reg(value) = index < vars.count ? vars[index] : undefined_value;
  }
  uint8_t op = op_byte(pc, 5);
  const uint16_t* store = pc + opcode_words[OP_UPDATE_FILE_VAR];
  if (op < OP_ADD) return unary_instruction(in, op, pc, store, value, value, op_sbyte(pc, 6));
  return binary_instruction(in, op, pc, store, value, value, in->reg(op_sbyte(pc, 4)), op_sbyte(pc, 6), true);
}
}  // namespace vm

void Interpreter::run_instructions_entry(const uint16_t* pc, int32_t level) {
  TryRecord snapshot{nullptr, value_stack.size(), frames.size(), scope_stack.size(), register_base};
  hook_mask = debug_hook_mask();
  if (native_nesting > MAX_NATIVE_NESTING || native_stack_exhausted()) {
    OverflowGuard::raise_native_overflow(*this);
    const uint16_t* next = unwind_to_handler(pc, snapshot);
    if (!next) return;
    pc = next;
  }
  ++native_nesting;
  run_instructions(pc, level, snapshot);
  --native_nesting;
}

// Two parts, and each instruction's work is written once. The hot handlers
// take the instructions that run most, on their fast paths, and address
// registers through a base pointer held in a local. That pointer is taken
// again at the top of the loop (after every instruction that went through
// the general switch, and after a hot Map access, which may raise) and by
// the hot handlers that enter or leave a function or run a frameless native
// (PITVANE_ENTERED): only those can call, grow the registers or move the
// base. Anything a hot handler does not finish (other types, a budget, an
// error) goes to `general`, the switch that does the whole instruction;
// the other instructions start there. The hot handlers of the loads, move,
// logical_not, branch_if_undefined and the variable reads and writes always
// finish, so `general` has no case for them.
//
// With labels as values (GCC, Clang) each hot handler is a label reached
// through a table of label addresses: each has its own indirect jump, which
// branch predictors learn far better than a switch's single one. Without
// them (or built with -DPITVANE_HOT_DISPATCH=0, to check that form) the same
// handlers are the cases of a first switch, as Lua's ljumptab.h does it.
#ifndef PITVANE_HOT_DISPATCH
#if defined(__GNUC__)
#define PITVANE_HOT_DISPATCH 1
#else
#define PITVANE_HOT_DISPATCH 0
#endif
#endif

// The opcode is the low byte of the word; `op` is only set again where the
// switch needs it, after `general`. PITVANE_DISPATCH() goes to the hot
// handler of the instruction at pc, or past the handlers to `general`
// when it has none; PITVANE_CASE(OP_X) opens the hot handler of OP_X, and
// PITVANE_HOT(OP_X) enters it in the table.
#if PITVANE_HOT_DISPATCH
#define PITVANE_DISPATCH() goto* hot[op];
#define PITVANE_CASE(opcode) hot_##opcode:
#define PITVANE_HOT(opcode) hot[opcode] = &&hot_##opcode
#define PITVANE_NEXT()         \
  do {                         \
    goto* hot[op_byte(pc, 0)]; \
  } while (0)
#else
#define PITVANE_DISPATCH() \
  dispatch:                \
  switch (op_byte(pc, 0))
#define PITVANE_CASE(opcode) case opcode:
#define PITVANE_NEXT() \
  do {                 \
    goto dispatch;     \
  } while (0)
#endif

void Interpreter::run_instructions(const uint16_t* pc, int32_t level, const TryRecord& snapshot) {
  using namespace vm;
  static const ScriptValue specials[4] = {ScriptValue(), ScriptValue::undefined(), ScriptValue::from_bool(false),
                                          ScriptValue::from_bool(true)};
#if PITVANE_HOT_DISPATCH
  static void* hot[OPCODE_COUNT];
  if (!hot[0]) {
    for (void*& target : hot) target = &&general;
    PITVANE_HOT(OP_LOAD_SPECIAL);
    PITVANE_HOT(OP_LOAD_CONST);
    PITVANE_HOT(OP_LOAD_SMALL_INT);
    PITVANE_HOT(OP_LOAD_SELF);
    PITVANE_HOT(OP_GET_LOCAL);
    PITVANE_HOT(OP_SET_LOCAL);
    PITVANE_HOT(OP_MOVE);
    PITVANE_HOT(OP_INCREMENT);
    PITVANE_HOT(OP_DECREMENT);
    PITVANE_HOT(OP_ADD);
    PITVANE_HOT(OP_SUBTRACT);
    PITVANE_HOT(OP_MULTIPLY);
    PITVANE_HOT(OP_DIVIDE);
    PITVANE_HOT(OP_MODULO);
    PITVANE_HOT(OP_BIT_AND);
    PITVANE_HOT(OP_BIT_OR);
    PITVANE_HOT(OP_SHIFT_LEFT);
    PITVANE_HOT(OP_SHIFT_RIGHT);
    PITVANE_HOT(OP_INDEX_GET);
    PITVANE_HOT(OP_INDEX_SET);
    PITVANE_HOT(OP_JUMP);
    PITVANE_HOT(OP_LOGICAL_NOT);
    PITVANE_HOT(OP_BRANCH);
    PITVANE_HOT(OP_TEST_EQUAL);
    PITVANE_HOT(OP_TEST_LESS);
    PITVANE_HOT(OP_TEST_IDENTICAL);
    PITVANE_HOT(OP_BRANCH_IF_UNDEFINED);
    PITVANE_HOT(OP_GET_FILE_VAR);
    PITVANE_HOT(OP_GET_PROPERTY);
    PITVANE_HOT(OP_SET_PROPERTY);
    PITVANE_HOT(OP_CALL_METHOD);
    PITVANE_HOT(OP_CALL_METHOD_EXT);
    PITVANE_HOT(OP_GET_FIELD);
    PITVANE_HOT(OP_SET_FIELD);
    PITVANE_HOT(OP_SET_FILE_VAR);
    PITVANE_HOT(OP_ADD_SMALL);
    PITVANE_HOT(OP_SUBTRACT_SMALL);
    PITVANE_HOT(OP_TEST_EQUAL_SMALL);
    PITVANE_HOT(OP_TEST_LESS_SMALL);
    PITVANE_HOT(OP_TEST_GREATER_SMALL);
    PITVANE_HOT(OP_CALL_VALUE);
    PITVANE_HOT(OP_RETURN_VALUES);
    PITVANE_HOT(OP_UPDATE_FILE_VAR);
    PITVANE_HOT(OP_GET_MEMBER);
    PITVANE_HOT(OP_GET_FILE_VAR_BY_NAME);
  }
#endif
// Into a function just entered: its registers, and on from this handler's
// own jump, which learns where this call site's callee starts.
#define PITVANE_ENTERED()               \
  do {                                  \
    R = registers.data + register_base; \
    PITVANE_NEXT();                     \
  } while (0)
// A member found in the cache, or a value called: a script function is
// entered, a native that runs without a frame does so here through
// `native_way` when `natives_here` allows (its results may have moved the
// registers, hence the reload); anything else is the switch's. Script
// functions are tried first so that their calls pay nothing more.
#define PITVANE_MEMBER_CALL(callee, self, make_call, natives_here, native_way)                                       \
  do {                                                                                                               \
    const FastCall call = make_call;                                                                                 \
    if (const Method* m = fast_callee(this, callee, call)) {                                                         \
      pc = enter_fast(this, m, callee, self, call);                                                                  \
      PITVANE_ENTERED();                                                                                             \
    }                                                                                                                \
    if ((callee).type() != TYPE_NATIVE_DESCRIPTOR) {                                                                 \
      not_entered_callee = &(callee);                                                                                \
      goto not_entered_call;                                                                                         \
    }                                                                                                                \
    if (!(natives_here)) goto general;                                                                               \
    /* Made again: the script path then keeps its call in registers. */                                              \
    const FastCall native_call = make_call;                                                                          \
    const uint16_t* next = native_way(this, (callee).as_pointer<const NativeMethodDescriptor>(), self, native_call); \
    if (!next) goto general;                                                                                         \
    pc = next;                                                                                                       \
    PITVANE_ENTERED();                                                                                               \
  } while (0)
// A property read or write: an instance variable reached in place, or the
// member found called (a script function entered directly).
#define PITVANE_PROPERTY(opcode, field_kind, reads, in_place)                             \
  PITVANE_CASE(opcode)                                                                    \
  {                                                                                       \
    const ScriptValue& target = R[op_sbyte(pc, 4)];                                       \
    const ScriptValue* found = cached_public_member(frame, pc, target, op_word(pc, 1));   \
    if (!found) goto general;                                                             \
    if (found->type() == field_kind) {                                                    \
      in_place;                                                                           \
      pc += 3;                                                                            \
      PITVANE_NEXT();                                                                     \
    }                                                                                     \
    PITVANE_MEMBER_CALL(*found, target, property_call(pc, reads), true, property_direct); \
  }
#define PITVANE_BINARY(OP)                   \
  PITVANE_CASE(OP)                           \
  if (!binary_fast<OP>(R, pc)) goto general; \
  pc += 3;                                   \
  PITVANE_NEXT();
#define PITVANE_BINARY_SMALL(opcode, OP)           \
  PITVANE_CASE(opcode)                             \
  if (!binary_small_fast<OP>(R, pc)) goto general; \
  pc += 3;                                         \
  PITVANE_NEXT();
#define PITVANE_UNARY(OP)                   \
  PITVANE_CASE(OP)                          \
  if (!unary_fast<OP>(R, pc)) goto general; \
  pc += 2;                                  \
  PITVANE_NEXT();
// A fused test at pc goes on at one of its branch's two targets. The
// offset is added to the branch's own address, so that it folds into one
// address computation.
#define PITVANE_TAKE_BRANCH(decided)                                                \
  do {                                                                              \
    const uint16_t* branch_at = pc + 2;                                             \
    pc = branch_at + ((decided) ? op_sword(branch_at, 1) : op_sword(branch_at, 2)); \
    PITVANE_NEXT();                                                                 \
  } while (0)
// An Int pair, the commonest, branches on its own comparison rather than
// on a decision merged from every kind of operand. No operand reference
// outlives its statement: a small operand is a temporary value.
#define PITVANE_TEST_OF(opcode, OP, LHS, RHS)                                     \
  PITVANE_CASE(opcode)                                                            \
  {                                                                               \
    if (instruction_budget >= 0) goto general;                                    \
    bool decided;                                                                 \
    if (both_tagged(TYPE_INT, LHS, RHS)) [[likely]] {                             \
      int32_t test_lhs = (LHS).int_bits(), test_rhs = (RHS).int_bits();           \
      decided = OP == OP_TEST_EQUAL ? test_lhs == test_rhs : test_lhs < test_rhs; \
    } else {                                                                      \
      int general_decision = compare_fast(OP, LHS, RHS);                          \
      if (general_decision < 0) goto general;                                     \
      decided = general_decision;                                                 \
    }                                                                             \
    PITVANE_TAKE_BRANCH(decided);                                                 \
  }
#define PITVANE_TEST(OP) PITVANE_TEST_OF(OP, OP, R[op_sbyte(pc, 1)], R[op_sbyte(pc, 2)])
#define PITVANE_SMALL_INT ScriptValue::from_int(op_sbyte(pc, 2))
// The read and the write of one kind of variable, each after its lookup.
#define PITVANE_VARIABLE(get_opcode, set_opcode, read_slot, write_slot, words) \
  PITVANE_CASE(get_opcode)                                                     \
  move_variable(true, R[op_sbyte(pc, 1)], read_slot);                          \
  pc += words;                                                                 \
  PITVANE_NEXT();                                                              \
  PITVANE_CASE(set_opcode)                                                     \
  move_variable(false, R[op_sbyte(pc, 1)], write_slot);                        \
  pc += words;                                                                 \
  PITVANE_NEXT();
  uint8_t op;
  for (;;) {
    op = uint8_t(pc[0] & 0xFF);
    ScriptValue* R = registers.data + register_base;
    PITVANE_DISPATCH()
    {
      PITVANE_CASE(OP_LOAD_SPECIAL)
      R[op_sbyte(pc, 1)] = specials[op_byte(pc, 2) & 3];
      pc += 2;
      PITVANE_NEXT();
      PITVANE_CASE(OP_LOAD_CONST)
      R[op_sbyte(pc, 1)] = (*frame->values)[op_word(pc, 1)];
      pc += 2;
      PITVANE_NEXT();
      PITVANE_CASE(OP_LOAD_SMALL_INT)
      R[op_sbyte(pc, 1)] = ScriptValue::from_int(op_sbyte(pc, 2));
      pc += 2;
      PITVANE_NEXT();
      PITVANE_CASE(OP_LOAD_SELF)
      R[op_sbyte(pc, 1)] = frame->self;
      pc += 1;
      PITVANE_NEXT();
      PITVANE_CASE(OP_MOVE)
      R[op_sbyte(pc, 1)] = R[op_sbyte(pc, 2)];
      pc += 2;
      PITVANE_NEXT();
      PITVANE_VARIABLE(OP_GET_LOCAL, OP_SET_LOCAL, local_slot(this, pc, false), local_slot(this, pc, true), 3)
      // The step of a counted loop, ++i, is followed by its test of i: an Int
      // step runs an Int test of i < n or n < i here, on the number it has
      // just made, without a dispatch and a second look at its tag. Any other
      // next instruction, or operand, goes its usual way, for one compare
      // more than a plain increment. The loop going round again is the
      // likely way: said so, its code stays in line whatever the compiler
      // makes of the handlers around it.
      PITVANE_CASE(OP_INCREMENT)
      {
        const ScriptValue& source = R[op_sbyte(pc, 2)];
        ScriptValue& counter = R[op_sbyte(pc, 1)];
        if (source.tag != TYPE_INT || counter.is_counted()) goto increment_any;
        int32_t stepped = int32_t(uint32_t(source.int_bits()) + 1u);
        counter.copy_bits(ScriptValue::from_int(stepped));
        pc += 2;
        if (op_byte(pc, 0) == OP_TEST_LESS && instruction_budget < 0) {
          int32_t counter_register = op_sbyte(pc - 2, 1);
          if (op_sbyte(pc, 1) == counter_register) {
            const ScriptValue& bound = R[op_sbyte(pc, 2)];
            if (bound.tag == TYPE_INT) PITVANE_TAKE_BRANCH(__builtin_expect(stepped < bound.int_bits(), 1));
          } else if (op_sbyte(pc, 2) == counter_register) {
            const ScriptValue& bound = R[op_sbyte(pc, 1)];
            if (bound.tag == TYPE_INT) PITVANE_TAKE_BRANCH(__builtin_expect(bound.int_bits() < stepped, 1));
          }
        }
        PITVANE_NEXT();
      }
    increment_any:
      if (!unary_fast<OP_INCREMENT>(R, pc)) goto general;
      pc += 2;
      PITVANE_NEXT();
      PITVANE_UNARY(OP_DECREMENT)
      PITVANE_BINARY(OP_ADD)
      PITVANE_BINARY(OP_SUBTRACT)
      PITVANE_BINARY(OP_MULTIPLY)
      PITVANE_BINARY(OP_DIVIDE)
      PITVANE_BINARY(OP_MODULO)
      PITVANE_BINARY(OP_BIT_AND)
      PITVANE_BINARY(OP_BIT_OR)
      PITVANE_BINARY(OP_SHIFT_LEFT)
      PITVANE_BINARY(OP_SHIFT_RIGHT)
      // An Array position in range, or an exact Map: in place, as the switch
      // would do them. Any other container and every position that raises is
      // the switch's.
      PITVANE_CASE(OP_INDEX_GET)
      {
        const ScriptValue& container = R[op_sbyte(pc, 2)];
        const ScriptValue& index = R[op_sbyte(pc, 3)];
        if (Array* a = array_of(container)) {
          if (!index.is_int() || uint32_t(index.int_bits()) >= uint32_t(a->length())) goto general;
          R[op_sbyte(pc, 1)] = a->elements.data[index.int_bits()];
          pc += 3;
          PITVANE_NEXT();
        }
        Map* m = exact_map(container);
        if (!m) goto general;
        {
          ScriptValue v = m->lookup(index);
          R[op_sbyte(pc, 1)].take(v);
        }
        pc = exception_pending() ? throw_pending(pc) : pc + 3;
        continue;  // the switch's way on: a lookup may raise
      }
      // The container needs no counted copy: its register keeps it alive
      // while the element it drops is released, and neither store moves the
      // registers.
      PITVANE_CASE(OP_INDEX_SET)
      {
        const ScriptValue& container = R[op_sbyte(pc, 1)];
        const ScriptValue& index = R[op_sbyte(pc, 2)];
        if (Array* a = array_of(container)) {
          if (!index.is_int() || uint32_t(index.int_bits()) >= uint32_t(a->length())) goto general;
          a->elements.data[index.int_bits()] = R[op_sbyte(pc, 3)];
          pc += 3;
          PITVANE_NEXT();
        }
        Map* m = exact_map(container);
        if (!m) goto general;
        m->insert(index, R[op_sbyte(pc, 3)]);
        pc = exception_pending() ? throw_pending(pc) : pc + 3;
        continue;  // the switch's way on: an insertion may raise
      }
      PITVANE_CASE(OP_JUMP)
      if (instruction_budget >= 0) goto general;
      pc += op_sword(pc, 1);
      PITVANE_NEXT();
      PITVANE_CASE(OP_LOGICAL_NOT)
      R[op_sbyte(pc, 1)] = ScriptValue::from_bool(!R[op_sbyte(pc, 2)].truthy());
      pc += 2;
      PITVANE_NEXT();
      PITVANE_CASE(OP_BRANCH)
      if (instruction_budget >= 0) goto general;
      pc += R[op_sbyte(pc, 1)].truthy() ? op_sword(pc, 1) : op_sword(pc, 2);
      PITVANE_NEXT();
      PITVANE_TEST(OP_TEST_EQUAL)
      PITVANE_TEST(OP_TEST_LESS)
      PITVANE_TEST_OF(OP_TEST_EQUAL_SMALL, OP_TEST_EQUAL, R[op_sbyte(pc, 1)], PITVANE_SMALL_INT)
      PITVANE_TEST_OF(OP_TEST_LESS_SMALL, OP_TEST_LESS, R[op_sbyte(pc, 1)], PITVANE_SMALL_INT)
      PITVANE_TEST_OF(OP_TEST_GREATER_SMALL, OP_TEST_LESS, PITVANE_SMALL_INT, R[op_sbyte(pc, 1)])
      PITVANE_BINARY_SMALL(OP_ADD_SMALL, OP_ADD)
      PITVANE_BINARY_SMALL(OP_SUBTRACT_SMALL, OP_SUBTRACT)
      PITVANE_CASE(OP_TEST_IDENTICAL)
      if (instruction_budget >= 0) goto general;
      pc += 2 + (ScriptValue::raw_equal(R[op_sbyte(pc, 1)], R[op_sbyte(pc, 2)]) ? op_sword(pc + 2, 1)
                                                                                : op_sword(pc + 2, 2));
      PITVANE_NEXT();
      PITVANE_CASE(OP_BRANCH_IF_UNDEFINED)
      pc += R[op_sbyte(pc, 1)].tag == TYPE_UNDEFINED ? op_sword(pc, 1) : op_sword(pc, 2);
      PITVANE_NEXT();
      PITVANE_VARIABLE(OP_GET_FILE_VAR, OP_SET_FILE_VAR, file_var_slot(frame, pc), file_var_slot(frame, pc), 2)
      PITVANE_CASE(OP_UPDATE_FILE_VAR)
      if (!update_fast(R, frame->code->values_of_class(), pc)) goto general;
      pc += opcode_words[OP_UPDATE_FILE_VAR] + opcode_words[OP_SET_FILE_VAR];
      PITVANE_NEXT();
      PITVANE_VARIABLE(OP_GET_FIELD, OP_SET_FIELD, field_slot(frame, pc), field_slot(frame, pc), 3)
      PITVANE_PROPERTY(OP_GET_PROPERTY, TYPE_FIELD_GETTER, true, read_field(R, pc, target, *found))
      PITVANE_PROPERTY(OP_SET_PROPERTY, TYPE_FIELD_SETTER, false, write_field(R, pc, target, *found))
      PITVANE_CASE(OP_CALL_METHOD)
      {
        const ScriptValue& target = R[op_sbyte(pc, 3)];
        const ScriptValue* found = cached_public_member(frame, pc, target, op_word(pc, 2));
        if (!found) goto general;
        PITVANE_MEMBER_CALL(*found, target, call_of<OP_CALL_METHOD>(pc), true, call_direct);
      }
      PITVANE_CASE(OP_CALL_METHOD_EXT)
      {
        if (!keyed_site_call(pc)) goto general;
        const ScriptValue& target = R[op_sbyte(pc, 3)];
        const ScriptValue* found = keyed_site_find(frame->code->site_at(pc), class_of(target), R[op_sbyte(pc, 6)]);
        if (!found) goto general;
        if (const uint16_t* next = compared_in_place(this, R, *found, target, pc)) {
          pc = next;
          PITVANE_NEXT();
        }
        PITVANE_MEMBER_CALL(*found, target, call_of<OP_CALL_METHOD_EXT>(pc), true, call_direct);
      }
      PITVANE_CASE(OP_CALL_VALUE)
      {
        // The callee stays in its register for the whole call: no copy. A
        // native that runs without a frame (math::sqrt read by `::` in a
        // loop) is called here too, unless a hook or a budget wants to see
        // the call.
        const ScriptValue& callee = R[op_sbyte(pc, 3)];
        PITVANE_MEMBER_CALL(callee, frame->self, call_of<OP_CALL_VALUE>(pc), frameless_calls_unobserved(this),
                            call_direct_apart);
      }
      PITVANE_CASE(OP_GET_MEMBER)
      {
        // A public member the cache holds for the target itself (`a::b`),
        // copied; a miss or anything to check is the switch's.
        const ScriptValue& target = R[op_sbyte(pc, 2)];
        if (!target.is_object()) goto general;
        const ScriptValue* found = site_member(frame, pc, target.object(), op_word(pc, 2), true);
        if (!found) goto general;
        R[op_sbyte(pc, 1)] = *found;
        pc += 3;
        PITVANE_NEXT();
      }
      PITVANE_CASE(OP_GET_FILE_VAR_BY_NAME)
      {
        // A name through the unit's bases (`math` in math::sqrt) the member
        // cache holds; evaluated code and misses are the switch's.
        if (level > 0) goto general;
        const ScriptValue* found = site_member(frame, pc, frame->code, op_word(pc, 1), false);
        if (!found) goto general;
        R[op_sbyte(pc, 1)] = *found;
        pc += 2;
        PITVANE_NEXT();
      }
      PITVANE_CASE(OP_RETURN_VALUES)
      // What a finally part left on the value stack and armed hooks are
      // the switch's.
      if (value_stack.size() > frame->value_base || *hook_mask) goto general;
      pc = return_fast(this, op_sbyte(pc, 1), op_byte(pc, 2));
      PITVANE_ENTERED();
    }
    // An instruction without a handler of its own (the switch form's
    // dispatch ends here) is the switch's.
    goto general;
    // A script function a member call could not enter: one returning a
    // constant is decided in place, anything else is the switch's. Shared
    // by the call handlers, so that they stay as they were without it.
  not_entered_call:
    if (returns_constant_value(*not_entered_callee)) {
      if (const uint16_t* returned = returned_in_place(this, *not_entered_callee, pc)) {
        pc = returned;
        continue;
      }
    }
  general:
    op = op_byte(pc, 0);
    // The whole of every instruction whose hot handler may not finish it;
    // none for those whose handler always does (see above).
    switch (op) {
      case OP_LINE_HOOK:
        if (*hook_mask) fire_hooks(this, pc, frame->fun, {12, 9, HOOK_STEP_LINE, HOOK_LINE});
        pc += 1;
        break;
      case OP_BREAKPOINT:
        if (*hook_mask) fire_hooks(this, pc, frame->fun, {9, HOOK_BREAKPOINT, HOOK_LINE});
        pc += 1;
        break;
      case OP_NOP:
        pc += 1;
        break;
      case OP_LOAD_SMALL_FLOAT:
        reg(op_sbyte(pc, 1)) = ScriptValue::from_float(float(op_sbyte(pc, 2)));
        pc += 2;
        break;
      case OP_LOAD_CALLEE:
        reg(op_sbyte(pc, 1)) = frame->fun;
        pc += 1;
        break;
      case OP_INCREMENT:
      case OP_DECREMENT:
      case OP_PLUS:
      case OP_NEGATE:
      case OP_COMPLEMENT:
        pc = unary_instruction(this, op, pc, pc + 2, op_sbyte(pc, 1), op_sbyte(pc, 2), op_sbyte(pc, 3));
        break;
      case OP_ADD:
      case OP_SUBTRACT:
      case OP_CONCAT:
      case OP_MULTIPLY:
      case OP_DIVIDE:
      case OP_MODULO:
      case OP_BIT_AND:
      case OP_BIT_OR:
      case OP_BIT_XOR:
      case OP_SHIFT_LEFT:
      case OP_SHIFT_RIGHT:
      case OP_SHIFT_RIGHT_UNSIGNED:
        pc = binary_instruction(this, op, pc, pc + 3, op_sbyte(pc, 1), op_sbyte(pc, 2), reg(op_sbyte(pc, 3)),
                                op_sbyte(pc, 4), op_byte(pc, 5) != 0);
        break;
      case OP_ADD_SMALL:
      case OP_SUBTRACT_SMALL: {
        // A small operand stands where the right register would.
        ScriptValue small = ScriptValue::from_int(op_sbyte(pc, 3));
        pc = binary_instruction(this, op == OP_ADD_SMALL ? OP_ADD : OP_SUBTRACT, pc, pc + 3, op_sbyte(pc, 1),
                                op_sbyte(pc, 2), small, op_sbyte(pc, 4), op_byte(pc, 5) != 0);
        break;
      }
      case OP_UPDATE_FILE_VAR:
        pc = update_file_var_instruction(this, pc);
        break;
      case OP_INDEX_GET: {
        const ScriptValue& container = reg(op_sbyte(pc, 2));
        const ScriptValue& index = reg(op_sbyte(pc, 3));
        if (Array* a = array_of(container); a && index.is_int()) {
          ScriptValue v = a->element_at(index.int_bits());
          reg(op_sbyte(pc, 1)).take(v);
          if (exception_pending()) {
            pc = throw_pending(pc);
            break;
          }
          pc += 3;
          break;
        }
        if (Map* m = exact_map(container)) {
          ScriptValue v = m->lookup(index);
          reg(op_sbyte(pc, 1)).take(v);
          if (exception_pending()) {
            pc = throw_pending(pc);
            break;
          }
          pc += 3;
          break;
        }
        int32_t arg = op_sbyte(pc, 4);
        CallRequest r;
        fill_call(r, {pc, pc + 3, op_sbyte(pc, 1), 1, arg, 1});
        r.target = container;
        reg(arg) = reg(op_sbyte(pc, 3));
        pc = call_operator(this, ID_OP_AT, r);
        break;
      }
      case OP_INDEX_SET: {
        ScriptValue container = reg(op_sbyte(pc, 1));
        const ScriptValue& index = reg(op_sbyte(pc, 2));
        if (Array* a = array_of(container); a && index.is_int()) {
          a->set_at(index.int_bits(), reg(op_sbyte(pc, 3)));
          pc = exception_pending() ? throw_pending(pc) : pc + 3;
          break;
        }
        if (Map* m = exact_map(container)) {
          m->insert(index, reg(op_sbyte(pc, 3)));
          pc = exception_pending() ? throw_pending(pc) : pc + 3;
          break;
        }
        int32_t arg = op_sbyte(pc, 4);
        CallRequest r;
        fill_call(r, {pc, pc + 3, arg, 0, arg, 2});
        r.target = container;
        ScriptValue key = index, value = reg(op_sbyte(pc, 3));
        ensure_registers(register_base + arg, 2);
        reg(arg) = key;
        reg(arg + 1) = value;
        pc = call_operator(this, ID_OP_SET_AT, r);
        break;
      }
      case OP_JUMP:
        if (instruction_budget >= 0 && !spend_budget()) {
          pc = throw_pending(pc);
          break;
        }
        pc += op_sword(pc, 1);
        break;
      case OP_BRANCH:
        if (instruction_budget >= 0 && !spend_budget()) {
          pc = throw_pending(pc);
          break;
        }
        pc += reg(op_sbyte(pc, 1)).truthy() ? op_sword(pc, 1) : op_sword(pc, 2);
        break;
      case OP_TEST_EQUAL:
      case OP_TEST_LESS:
      case OP_TEST_IDENTICAL:
      case OP_TEST_INSTANCE_OF:
      case OP_TEST_CONTAINS:
      case OP_TEST_EQUAL_SMALL:
      case OP_TEST_LESS_SMALL:
      case OP_TEST_GREATER_SMALL: {
        // A fused compare-and-branch closes most compiled loops, so it
        // spends the budget like a plain branch does.
        if (instruction_budget >= 0 && !spend_budget()) {
          pc = throw_pending(pc);
          break;
        }
        const uint16_t* branch = pc + 2;
        // A small operand stands where its register would.
        bool with_small = op >= OP_TEST_EQUAL_SMALL;
        uint8_t test = !with_small ? op : op == OP_TEST_EQUAL_SMALL ? uint8_t(OP_TEST_EQUAL) : uint8_t(OP_TEST_LESS);
        ScriptValue small = ScriptValue::from_int(op_sbyte(pc, 2));
        const ScriptValue& first = reg(op_sbyte(pc, 1));
        const ScriptValue& second = with_small ? small : reg(op_sbyte(pc, 2));
        const ScriptValue& a = op == OP_TEST_GREATER_SMALL ? second : first;
        const ScriptValue& b = op == OP_TEST_GREATER_SMALL ? first : second;
        int decided = -1;
        switch (test) {
          case OP_TEST_EQUAL:
            if (is_number(a) && is_number(b))
              decided = (a.is_int() && b.is_int()) ? a.int_bits() == b.int_bits() : number_of(a) == number_of(b);
            else if (ScriptValue::raw_equal(a, b))
              decided = 1;
            break;
          case OP_TEST_LESS:
            if (is_number(a) && is_number(b))
              decided = (a.is_int() && b.is_int()) ? a.int_bits() < b.int_bits() : number_of(a) < number_of(b);
            break;
          case OP_TEST_IDENTICAL:
            decided = ScriptValue::raw_equal(a, b);
            break;
          case OP_TEST_INSTANCE_OF: {
            Class* k = Class::of(b);
            decided = k && is_instance_of(a, k);
            break;
          }
          default:
            break;
        }
        if (decided >= 0) {
          pc = branch + (decided ? op_sword(branch, 1) : op_sword(branch, 2));
          break;
        }
        int32_t arg = op_sbyte(pc, 3);
        CallRequest r;
        fill_call(r, {pc, branch, op_sbyte(branch, 1), 1, arg, 1}, 0, CALL_MISSING_IS_UNDEFINED);
        r.target = a;
        reg(arg) = b;
        uint32_t member = test == OP_TEST_EQUAL ? ID_OP_EQ : test == OP_TEST_LESS ? ID_OP_LT : ID_OP_IN;
        pc = call_operator(this, member, r);
        break;
      }
      case OP_BRANCH_IF_DEBUG_OFF:
        pc += debug_enabled() ? 2 : op_sword(pc, 1);
        break;
      case OP_STACK_PUSH:
        value_stack.push() = reg(op_sbyte(pc, 1));
        pc += 1;
        break;
      case OP_STACK_POP: {
        ScriptValue v;
        if (value_stack.size() > snapshot.value_depth) {
          v.take(value_stack.top());
          value_stack.pop();
        }
        reg(op_sbyte(pc, 1)).take(v);
        pc += 1;
        break;
      }
      case OP_FIT_VALUES:
        fit_value_count(op_byte(pc, 1), op_byte(pc, 2), op_byte(pc, 3));
        pc += 2;
        break;
      case OP_GET_FIELD_BY_NAME:
        // Only evaluation at a stack level reads instance variables by
        // name; elsewhere the register gets undefined, never a stale value.
        reg(op_sbyte(pc, 1)) =
            level > 0 ? field_by_name(frame->self, (*frame->identifiers)[op_word(pc, 1)]) : undefined_value;
        pc += 2;
        break;
      case OP_SET_FIELD_BY_NAME:
        if (level > 0) set_field_by_name(frame->self, (*frame->identifiers)[op_word(pc, 1)], reg(op_sbyte(pc, 1)));
        pc += 2;
        break;
      case OP_GET_FILE_VAR_BY_NAME: {
        const ScriptValue& name = (*frame->identifiers)[op_word(pc, 1)];
        // Evaluated code (its own frame, not functions it calls) sees the
        // variables of the frame it was evaluated at first.
        if (level > 0 && frames.size() == snapshot.frame_depth) {
          if (const ScriptValue* seen = evaluated_variable(this, level, name)) {
            ScriptValue value = *seen;
            reg(op_sbyte(pc, 1)) = value;
            pc += 2;
            break;
          }
        }
        // Through the member cache: names such as `math` in `math::sqrt`
        // are met on every pass of a loop. The unit's own variables are
        // never cached, so a hit is a member whose value stays put.
        int32_t access;
        const ScriptValue* found = cached_lookup(frame->code->value(), name, &access);
        if (access < 0) {
          raise_undefined_name(this, frame->code, name);
          pc = throw_pending(pc);
          break;
        }
        ScriptValue value = *found;
        remember_site(frame, pc, frame->code, op_word(pc, 1), false);
        reg(op_sbyte(pc, 1)) = value;
        pc += 2;
        break;
      }
      case OP_SET_FILE_VAR_BY_NAME: {
        const ScriptValue& name = (*frame->identifiers)[op_word(pc, 1)];
        if (level > 0 && frames.size() == snapshot.frame_depth) {
          if (assign_evaluated_variable(this, level, name, reg(op_sbyte(pc, 1)))) {
            pc += 2;
            break;
          }
        }
        if (!frame->code->store_member(name, reg(op_sbyte(pc, 1)))) {
          raise_undefined_name(this, frame->code, name);
          pc = throw_pending(pc);
          break;
        }
        pc += 2;
        break;
      }
      case OP_GET_MEMBER:
      case OP_GET_MEMBER_EXT: {
        bool ext = op == OP_GET_MEMBER_EXT;
        uint32_t flags = ext ? op_byte(pc, 7) : 0;
        CallRequest r;
        fill_call(r, {pc, pc + (ext ? 4 : 3), op_sbyte(pc, 1), 1, 0, 0}, 0, flags);
        r.target = reg(op_sbyte(pc, 2));
        r.target_class = r.target;
        r.primary = (flags & CALL_NAME_IN_REGISTER) ? reg(op_sword(pc, 2)) : (*frame->identifiers)[op_word(pc, 2)];
        r.secondary = (flags & CALL_SECONDARY_IN_REGISTER) ? reg(op_sbyte(pc, 6)) : undefined_value;
        int32_t access;
        const ScriptValue* found = cached_lookup2(r.target, r.primary, r.secondary, &access);
        if (access < 0) {
          pc = missing_member(this, r);
          break;
        }
        ScriptValue member = *found;
        if (!ext && r.target.is_object()) remember_site(frame, pc, r.target.object(), op_word(pc, 2), true);
        if (!accessible(this, r, access)) {
          pc = throw_pending(pc);
          break;
        }
        reg(op_sbyte(pc, 1)).take(member);
        pc = r.next_pc;
        break;
      }
      case OP_CALL_VALUE: {
        const ScriptValue& callee = reg(op_sbyte(pc, 3));
        const FastCall call = call_of<OP_CALL_VALUE>(pc);
        if (const Method* m = fast_callee(this, callee, call)) {
          pc = enter_fast(this, m, callee, frame->self, call);
          break;
        }
        // A native that runs without a frame (math::sqrt...), or a
        // string's formatting. The type is tested here as well, so that
        // other callees skip the out-of-line call.
        if (callee.type() == TYPE_NATIVE_DESCRIPTOR)
          if (const uint16_t* next = call_frameless(this, callee, frame->self, call)) {
            pc = next;
            break;
          }
        if (callee.is_string())
          if (const uint16_t* next = call_string_frameless(this, callee, call)) {
            pc = next;
            break;
          }
        CallRequest r;
        fill_call(r, call);
        r.callee = reg(op_sbyte(pc, 3));
        r.self = frame->self;
        pc = call_value(this, r);
        break;
      }
      case OP_CALL_VALUE_EXT: {
        CallRequest r;
        fill_call(r, call_of<OP_CALL_VALUE_EXT>(pc), operand_byte<OP_CALL_VALUE_EXT, opcode_operands::NAMED>(pc),
                  operand_byte<OP_CALL_VALUE_EXT, opcode_operands::FLAGS>(pc));
        r.callee = reg(op_sbyte(pc, 3));
        r.self = frame->self;
        pc = call_value_ext(this, r);
        break;
      }
      case OP_CALL_METHOD: {
        // The common member call: found in the cache, public, a script
        // function taking exactly the arguments given.
        // Copied: the lookup may run script code that grows the registers.
        ScriptValue target = reg(op_sbyte(pc, 3));
        Class* klass = class_of(target);
        int32_t access;
        const ScriptValue* found = cached_lookup(klass->value(), (*frame->identifiers)[op_word(pc, 2)], &access);
        const FastCall call = call_of<OP_CALL_METHOD>(pc);
        if (access == 0) {
          remember_site(frame, pc, klass, op_word(pc, 2), true);
          if (const Method* m = fast_callee(this, *found, call)) {
            pc = enter_fast(this, m, *found, target, call);
            break;
          }
          pc = call_found_member(this, *found, target, call);
          break;
        }
        [[fallthrough]];
      }
      case OP_CALL_METHOD_EXT: {
        // The plain form's operands stand where the extended form has them.
        bool ext = op == OP_CALL_METHOD_EXT;
        uint32_t flags = ext ? operand_byte<OP_CALL_METHOD_EXT, opcode_operands::FLAGS>(pc) : 0;
        CallRequest r;
        if (ext)
          fill_call(r, call_of<OP_CALL_METHOD_EXT>(pc), operand_byte<OP_CALL_METHOD_EXT, opcode_operands::NAMED>(pc),
                    flags);
        else
          fill_call(r, call_of<OP_CALL_METHOD>(pc));
        r.target = reg(op_sbyte(pc, 3));
        r.target_class = class_of(r.target)->value();
        r.primary = (flags & CALL_NAME_IN_REGISTER) ? reg(op_sword(pc, 2)) : (*frame->identifiers)[op_word(pc, 2)];
        r.secondary = (flags & CALL_SECONDARY_IN_REGISTER) ? reg(op_sbyte(pc, 6)) : undefined_value;
        // A plain call that fell through has neither operand: its words end
        // before them.
        if (!ext || !keyed_site_call(pc)) {
          pc = call_method(this, r, ext);
          break;
        }
        // A keyed call the hot handler takes once its site holds the member.
        int32_t access;
        const ScriptValue* found = find_sent_member(r, true, &access);
        if (access == 0 && r.target_class.object() == class_of(r.target))
          remember_keyed_site(frame, pc, class_of(r.target), op_word(pc, 2), r.secondary);
        pc = call_sent_member(this, r, found, access, true);
        break;
      }
      case OP_GET_PROPERTY:
      case OP_SET_PROPERTY: {
        bool get = op == OP_GET_PROPERTY;
        CallRequest r;
        r.target = reg(op_sbyte(pc, 4));
        r.target_class = class_of(r.target)->value();
        r.primary = (*frame->identifiers)[op_word(pc, 1)];
        int32_t access;
        const ScriptValue* found = find_sent_member(r, false, &access);
        if (access == 0 && r.target_class.object() == class_of(r.target))
          remember_site(frame, pc, class_of(r.target), op_word(pc, 1), true);
        if (access >= 0 && get && found->type() == TYPE_FIELD_GETTER) {
          const ScriptValue* slot = accessor_slot(r.target, *found);
          reg(op_sbyte(pc, 1)) = slot ? *slot : undefined_value;
          pc += 3;
          break;
        }
        if (access >= 0 && !get && found->type() == TYPE_FIELD_SETTER) {
          if (ScriptValue* slot = accessor_slot(r.target, *found)) *slot = reg(op_sbyte(pc, 5));
          pc += 3;
          break;
        }
        if (access == 0) {
          const FastCall call = property_call(pc, get);
          if (const Method* m = fast_callee(this, *found, call)) {
            pc = enter_fast(this, m, *found, r.target, call);
            break;
          }
          pc = call_found_member(this, *found, r.target, call);
          break;
        }
        fill_call(r, property_call(pc, get));
        pc = call_method(this, r, false);
        break;
      }
      case OP_ENTER_SCOPE: {
        const PodArray& scopes = frame->code->scopes;
        enter_scope(scopes.as<ScopeRecord>() + op_word(pc, 1));
        pc += 2;
        break;
      }
      case OP_LEAVE_SCOPE:
        if (scope_stack.size() > frame->scope_base) leave_scope();
        pc += 1;
        break;
      case OP_RETURN_VALUES: {
        // A return out of a finally part leaves the part's return
        // position (and, entered by an exception, the exception) behind.
        while (value_stack.size() > frame->value_base) {
          value_stack.top().reset();
          value_stack.pop();
        }
        // Return hooks describe the frame being left, so they fire here.
        if (!*hook_mask) {
          pc = return_fast(this, op_sbyte(pc, 1), op_byte(pc, 2));
          break;
        }
        fire_hooks(this, pc, frame->fun, {13, 10, HOOK_STEP_RETURN, HOOK_RETURN});
        while (scope_stack.size() > frame->scope_base) leave_scope();
        pc = return_from_frame(op_sbyte(pc, 1), op_byte(pc, 2));
        break;
      }
      case OP_YIELD_VALUES: {
        if (halting) {
          pc += 3;
          break;
        }
        if (!frame->in_fiber) {
          raise_yield_outside_fiber(this);
          pc = throw_pending(pc);
          break;
        }
        resume_register = register_base + op_sbyte(pc, 1);
        resume_count = op_byte(pc, 2);
        yield_first = register_base + op_byte(pc, 3);
        yield_count = op_sbyte(pc, 4);
        if (yield_count < 0) yield_count = 0;
        resume_pc = pc + 3;
        frame->pc = resume_pc;
        return;
      }
      case OP_HALT:
        resume_pc = nullptr;
        return;
      case OP_MAKE_RANGE: {
        int32_t arg = op_sbyte(pc, 5);
        CallRequest r;
        fill_call(r, {pc, pc + 3, op_sbyte(pc, 1), 1, arg, 2});
        r.target = reg(op_sbyte(pc, 3));
        ScriptValue rhs = reg(op_sbyte(pc, 4));
        ensure_registers(register_base + arg, 2);
        reg(arg) = rhs;
        reg(arg + 1) = ScriptValue::from_int(op_byte(pc, 2));
        pc = call_operator(this, ID_OP_RANGE, r);
        break;
      }
      case OP_ONCE_CHECK: {
        ValueArray& once = frame->code->once_values;
        int32_t index = op_word(pc, 2);
        if (index >= once.count) once.resize(index + 1);
        if (once[index].tag == TYPE_UNDEFINED) {
          pc += 3;
          break;
        }
        reg(op_sbyte(pc, 1)) = once[index];
        pc += op_sword(pc, 1);
        break;
      }
      case OP_ONCE_STORE: {
        ValueArray& once = frame->code->once_values;
        int32_t index = op_word(pc, 1);
        if (index >= once.count) once.resize(index + 1);
        once[index] = reg(op_sbyte(pc, 1));
        pc += 2;
        break;
      }
      case OP_NEW_ARRAY:
        reg(op_sbyte(pc, 1)) = new_array(0);
        pc += 1;
        break;
      case OP_ARRAY_PUSH: {
        ScriptValue value = reg(op_sbyte(pc, 2));
        if (Array* a = array_of(reg(op_sbyte(pc, 1)))) a->push_back(value);
        pc += 2;
        break;
      }
      case OP_NEW_MAP:
        reg(op_sbyte(pc, 1)) = new_map();
        pc += 1;
        break;
      case OP_MAP_PUT: {
        ScriptValue key = reg(op_sbyte(pc, 2)), value = reg(op_sbyte(pc, 3));
        if (Map* m = map_of(reg(op_sbyte(pc, 1)))) m->insert(key, value);
        pc += 2;
        break;
      }
      case OP_MAP_DEFAULT:
        if (Map* m = map_of(reg(op_sbyte(pc, 1)))) m->default_value = reg(op_sbyte(pc, 2));
        pc += 2;
        break;
      case OP_BEGIN_CLASS:
        pc = begin_class(pc);
        break;
      case OP_END_CLASS:
        pc = end_class(pc);
        break;
      case OP_DEFINE_IN_CLASS: {
        ScriptValue holder = scope_stack.size() ? scope_stack.top().frame : ScriptValue();
        if (Class* c = Class::of(holder)) {
          ScriptValue secondary = reg(op_sbyte(pc, 6));
          if (secondary.is_null()) secondary = undefined_value;
          c->define_at_index(op_word(pc, 1), (*frame->identifiers)[op_word(pc, 2)], reg(op_sbyte(pc, 8)), secondary,
                             uint16_t(op_byte(pc, 7) & MEMBER_ACCESS_MASK));
        }
        pc += 5;
        break;
      }
      case OP_DEFINE_ON_OBJECT: {
        uint32_t flags = op_byte(pc, 5);
        ScriptValue target = reg(op_sbyte(pc, 1));
        ScriptValue name =
            (flags & CALL_NAME_IN_REGISTER) ? reg(op_sword(pc, 1)) : (*frame->identifiers)[op_word(pc, 1)];
        ScriptValue secondary = (flags & CALL_SECONDARY_IN_REGISTER) ? reg(op_sbyte(pc, 4)) : undefined_value;
        target.define_member(name, reg(op_sbyte(pc, 6)), secondary, 0);
        pc = exception_pending() ? throw_pending(pc) : pc + 4;
        break;
      }
      case OP_NEW_CLOSURE: {
        const FunctionRecord* f = frame->code->functions.as<FunctionRecord>() + op_word(pc, 1);
        bool debugging = debug_enabled();
        ScriptValue outer = (debugging || (f->flags & 1)) ? capture_scope(0, debugging) : ScriptValue();
        ScriptValue made = new_closure(f, std::move(outer), frame->self, frame->code);
        reg(op_sbyte(pc, 1)).take(made);
        pc += op_sword(pc, 2);
        break;
      }
      case OP_NEW_ACCESSOR: {
        const ClassRecord* record = frame->code->classes.as<ClassRecord>() + op_word(pc, 2);
        uint32_t type = op_byte(pc, 2) ? TYPE_FIELD_SETTER : TYPE_FIELD_GETTER;
        reg(op_sbyte(pc, 1)) =
            ScriptValue::make_bits(type | (uint32_t(op_byte(pc, 3)) << 8), reinterpret_cast<uintptr_t>(record));
        pc += 3;
        break;
      }
      case OP_ENTER_TRY: {
        TryRecord& t = try_stack.push();
        t.handler = frame->code->handlers.as<HandlerRecord>() + op_word(pc, 1);
        t.value_depth = value_stack.size();
        t.frame_depth = frames.size();
        t.scope_depth = scope_stack.size();
        t.base_index = register_base;
        pc += 2;
        break;
      }
      case OP_LEAVE_TRY: {
        const HandlerRecord* h = try_stack.top().handler;
        try_stack.pop();
        pc = code_start(frame) + h->finally_position;
        break;
      }
      case OP_PUSH_RETURN:
        value_stack.push() = ScriptValue::from_int(int32_t(pc - code_start(frame)) + op_sword(pc, 1));
        pc += 2;
        break;
      case OP_POP_RETURN: {
        ScriptValue target;
        target.take(value_stack.top());
        value_stack.pop();
        // A loaded unit may compute where a return goes (a switch); the
        // verifier left a table saying which positions it may reach.
        if (frame->code->return_classes.count &&
            !dynamic_return_allowed(*frame->code, uint32_t(pc - code_start(frame)), target.is_int(), target.as_int())) {
          raise_error_on(this, "RuntimeError", "XRE1009");
          pc = throw_pending(pc);
          break;
        }
        pc = code_start(frame) + target.as_int();
        break;
      }
      case OP_RAISE: {
        ScriptValue v;
        if (value_stack.size() > 0) {
          v.take(value_stack.top());
          value_stack.pop();
        }
        if (!v.truthy() && exception_pending()) v = pending_exception;
        if (pc != &throw_word) throw_pc = pc;
        if (!halting) {
          // A script rethrowing what it caught (a catch body, a block
          // call passing on its body's error) keeps the lines it has:
          // this frame is listed already, at the call it came out of.
          bool rethrown = pc != &throw_word && has_backtrace(v);
          v = as_exception(v);
          pending_exception = v;
          if (*hook_mask) fire_hooks(this, throw_pc, frame->fun, {HOOK_THROW});
          v = rethrown ? take_exception() : add_backtrace(throw_pc, take_exception());
        }
        pending_exception = v;
        const uint16_t* next = unwind_to_handler(throw_pc, snapshot);
        if (!next) return;
        pc = next;
        break;
      }
      case OP_CHECK_ASSERT:
        raise_assertion(this, reg(op_sbyte(pc, 1)));
        if (*hook_mask) fire_hooks(this, pc, frame->fun, {HOOK_ASSERT});
        pc = exception_pending() ? throw_pending(pc) : pc + 1;
        break;
      default:
        raise_error_on(this, "RuntimeError", "XRE1009");
        pc = throw_pending(pc);
        break;
    }
  }
}
#undef PITVANE_NEXT
#undef PITVANE_ENTERED
#undef PITVANE_MEMBER_CALL
#undef PITVANE_BINARY
#undef PITVANE_UNARY
#undef PITVANE_TEST
#undef PITVANE_TEST_OF
#undef PITVANE_SMALL_INT
#undef PITVANE_BINARY_SMALL
#undef PITVANE_VARIABLE
#undef PITVANE_TAKE_BRANCH
#undef PITVANE_DISPATCH
#undef PITVANE_CASE
#undef PITVANE_HOT
