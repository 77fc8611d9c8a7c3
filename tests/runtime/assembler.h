// A small assembler for tests: builds code units instruction by instruction
// in the machine's encoding, so the loop can be tested without the compiler.
#pragma once
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "runtime/code/code.h"
#include "runtime/text/identifiers.h"
#include "runtime/vm/interpreter.h"
#include "runtime/code/opcodes.h"
#include "runtime/text/string_value.h"

// One instruction: opcode in byte 0, operand bytes bN, operand words wN.
struct Insn {
  std::vector<uint8_t> bytes;
  explicit Insn(Opcode op) : bytes(std::size_t(opcode_words[op]) * 2, 0) { bytes[0] = op; }
  Insn& b(int n, int value) {
    bytes.at(std::size_t(n)) = uint8_t(value);
    return *this;
  }
  Insn& w(int n, int value) {
    bytes.at(std::size_t(2 * n)) = uint8_t(value & 0xFF);
    bytes.at(std::size_t(2 * n + 1)) = uint8_t((value >> 8) & 0xFF);
    return *this;
  }
};

class Assembler {
 public:
  Assembler() : unit(new_code()), code(Code::of(unit)) {
    ScopeRecord empty{};
    code->scopes.push_back(&empty);
  }

  // Emits and returns the instruction's position in words.
  int emit(const Insn& insn) {
    int at = int(words.size());
    for (std::size_t i = 0; i < insn.bytes.size(); i += 2)
      words.push_back(uint16_t(insn.bytes[i] | (insn.bytes[i + 1] << 8)));
    return at;
  }
  int here() const { return int(words.size()); }
  // Sets word n of the instruction at `at` (for jumps resolved later).
  void patch(int at, int n, int value) { words.at(std::size_t(at + n)) = uint16_t(value); }

  int identifier(const char* text) {
    code->identifiers.push_back(ScriptIdentifier(text));
    return code->identifiers.count - 1;
  }
  int constant(const ScriptValue& value) {
    code->values.push_back(value);
    return code->values.count - 1;
  }

  // Function records: the first one added is the top level.
  int function(int position, int variables, int frame_size, int min_params, int max_params, int kind = 0,
               const std::vector<const char*>& names = {}, const char* name = nullptr, uint8_t flags = 0) {
    FunctionRecord f{};
    f.position = uint32_t(position);
    f.kind = uint8_t(kind);
    f.flags = flags;
    f.variable_count = uint16_t(variables);
    f.register_offset = uint16_t(frame_size);
    f.frame_size = uint16_t(frame_size);
    f.min_params = uint8_t(min_params);
    f.max_params = uint8_t(max_params);
    if (!names.empty()) {
      f.variable_names = uint16_t(identifier(names[0]));
      for (std::size_t i = 1; i < names.size(); ++i) identifier(names[i]);
    }
    if (name) f.name = uint16_t(identifier(name));
    code->functions.push_back(&f);
    return code->functions.count - 1;
  }
  // The file scope: its variables become the unit's members.
  void file_scope(const std::vector<const char*>& names) {
    ScopeRecord s{};
    s.variable_count = uint16_t(names.size());
    if (!names.empty()) {
      s.variable_names = uint16_t(identifier(names[0]));
      for (std::size_t i = 1; i < names.size(); ++i) identifier(names[i]);
    }
    code->scopes.push_back(&s);
  }
  int class_record(int members, int instance_variables, int base_count = 0, int kind = 0) {
    ClassRecord c{};
    c.kind = uint8_t(kind);
    c.variable_count = uint16_t(members);
    c.instance_variable_count = uint16_t(instance_variables);
    c.base_count = uint8_t(base_count);
    code->classes.push_back(&c);
    return code->classes.count - 1;
  }
  int handler(int catch_position, int finally_position, int end_position) {
    if (code->handlers.count == 0) {
      HandlerRecord zero{};
      code->handlers.push_back(&zero);
    }
    HandlerRecord h{uint32_t(catch_position), uint32_t(finally_position), uint32_t(end_position)};
    code->handlers.push_back(&h);
    return code->handlers.count - 1;
  }

  // Installs the words (ending, as every unit does, in a `raise`) and
  // finishes the unit.
  ScriptValue finish() {
    words.push_back(OP_RAISE);
    code->code.assign(words.data(), int32_t(words.size()));
    code->finish();
    return unit;
  }

  ScriptValue unit;
  Code* code;
  std::vector<uint16_t> words;
};

// Calls `callee` with `this` = self from native code; the first result.
inline ScriptValue call_on(const ScriptValue& self, const ScriptValue& callee,
                           std::initializer_list<ScriptValue> args = {}) {
  Interpreter* in = begin_call();
  in->frame->self = self;
  for (const ScriptValue& a : args) in->add_argument(a);
  invoke_value(callee, in);
  return in->result_at(0);
}

// Runs a value with arguments from native code and returns its results.
inline std::vector<ScriptValue> call_with(const ScriptValue& callee, std::initializer_list<ScriptValue> args,
                                          int need = 1) {
  Interpreter* in = begin_call_n(need);
  for (const ScriptValue& a : args) in->add_argument(a);
  invoke_value(callee, in);
  std::vector<ScriptValue> results;
  in->take_results();
  for (int i = 0; i < need; ++i) results.push_back(in->reg(in->result_register + i));
  return results;
}
