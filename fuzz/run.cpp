// Sources compiled and run under the instruction budget. An input starting
// with a byte below 0x20 drives a small generator that only writes what the
// grammar allows (so the machine, not the parser, gets the attention);
// anything else is taken as source text, which lets libFuzzer mutate the
// seed scripts directly.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "compiler/compile_driver.h"
#include "fuzz_support.h"
#include "runtime/text/string_value.h"

namespace {
// Passed to fuzz_run_unit as the instruction budget for every unit that compiles, so generated
// code such as the endless fiber loop ends instead of holding the fuzzer.
constexpr int64_t BUDGET = 10000;

// Each choice consumes bytes from the provider. Once they run out, ConsumeIntegralInRange returns
// its low bound and the loops stop at remaining_bytes(). Together with the depth caps in statement
// and expression, this keeps every program finite.
class Generator {
 public:
  explicit Generator(FuzzedDataProvider& in) : in_(in) {}

  // The prelude declares v0..v4, so whatever variable() picks already exists; v3 and v4 also give
  // indexing and member calls an array and a map to work on. The closing return always adds one
  // more expression, even when the input is spent.
  std::string program() {
    std::string out = "v0: 0; v1: 1; v2: \"s\"; v3: [1, 2.5, \"x\"]; v4: [\"k\": 3];\n";
    // Asks for 1 to 12 statements, but the loop stops early when the bytes are gone; with none
    // left, pick yields 1.
    int n = pick(1, 12);
    for (int i = 0; i < n && in_.remaining_bytes(); ++i) out += statement(0);
    out += "return " + expression(0) + ";\n";
    return out;
  }

 private:
  // Inclusive on both ends; on an empty provider it yields low, so pick(0, 17) then selects case
  // 0, a plain assignment.
  int pick(int low, int high) { return in_.ConsumeIntegralInRange<int>(low, high); }
  template <std::size_t N>
  const char* one_of(const char* const (&names)[N]) {
    // N is deduced from the array, so the index range always matches its length.
    return names[in_.ConsumeIntegralInRange<std::size_t>(0, N - 1)];
  }
  std::string variable() { return "v" + std::to_string(pick(0, 4)); }

  std::string block(int depth) {
    std::string out = "{ ";
    int n = pick(0, 3);
    // Statements inside a block get depth + 1, which is what bounds nesting through if, while,
    // for, try and class bodies.
    for (int i = 0; i < n && in_.remaining_bytes(); ++i) out += statement(depth + 1);
    return out + "}";
  }

  std::string statement(int depth) {
    // Beyond depth 4 only an assignment is written, so no further block or nested statement is
    // opened.
    if (depth > 4) return variable() + " = " + expression(depth) + ";\n";
    switch (pick(0, 17)) {
      case 0:
        return variable() + " = " + expression(depth) + ";\n";
      case 1:
        return variable() + " " + one_of({"+=", "-=", "*=", "~=", "/=", "%=", "<<=", "|="}) + " " + expression(depth) +
               ";\n";
      case 2:
        return "if (" + expression(depth) + ") " + block(depth) + " else " + block(depth) + "\n";
      case 3:
        return "while (" + expression(depth) + ") " + block(depth) + "\n";
      case 4:
        // The counter is named after the depth, e.g. i2 at depth 2, so nested loops never share a
        // counter; the bound of 0 to 20 keeps iteration counts small.
        return "for (i" + std::to_string(depth) + ": 0; i" + std::to_string(depth) + " < " +
               std::to_string(pick(0, 20)) + "; ++i" + std::to_string(depth) + ") " + block(depth) + "\n";
      case 5: {
        std::string name = "f" + std::to_string(pick(0, 2));
        return "fun " + name + "(a, b: 1, ...r) " + block(depth) + "\n";
      }
      case 6: {
        std::string name = "C" + std::to_string(pick(0, 2));
        // Half the time the class names a base from C0..C2, chosen independently of its own name.
        std::string base = in_.ConsumeBool() ? "(C" + std::to_string(pick(0, 2)) + ")" : "";
        return "class " + name + base + " { _x: " + expression(depth + 1) + "; +_y; m(a) " + block(depth) +
               " op_add(o) { return _x; } }\n";
      }
      case 7:
        return "try " + block(depth) + " catch (e) " + block(depth) +
               (in_.ConsumeBool() ? " finally " + block(depth) : "") + "\n";
      case 8:
        return "throw " + expression(depth) + ";\n";
      case 9:
        return "g" + std::to_string(pick(0, 1)) + ": fiber(n) { while (true) { yield " + expression(depth) + "; } };\n";
      case 10:
        return "return " + expression(depth) + ";\n";
      case 11:
        return std::string(one_of({"break;", "continue;"})) + "\n";
      case 12:
        // Both arms are single statements at depth + 1, keeping the switch within the same nesting
        // cap.
        return "switch (" + expression(depth) + ") { case (" + expression(depth) + ") " + statement(depth + 1) +
               " default " + statement(depth + 1) + " }\n";
      case 13:
        return variable() + "[" + expression(depth) + "] = " + expression(depth) + ";\n";
      case 14:
        return expression(depth) + " { |x| " + statement(depth + 1) + " }\n";
      case 15:
        return "yield " + expression(depth) + ";\n";
      case 16:
        return "assert " + expression(depth) + ", \"a\";\n";
      default:
        return expression(depth) + ";\n";
    }
  }

  std::string literal() {
    switch (pick(0, 7)) {
      case 0:
        // Full int32 range here, against the small -3..20 range of case 1 that favours loop bounds
        // and indexes.
        return std::to_string(in_.ConsumeIntegral<int32_t>());
      case 1:
        return std::to_string(pick(-3, 20));
      case 2:
        return std::to_string(in_.ConsumeFloatingPointInRange<float>(-1e6f, 1e6f));
      case 3:
        return one_of({"null", "undefined", "true", "false", "this", "callee"});
      case 4:
        return "\"" + std::string(one_of({"", "a", "%s%d", "%(x)s", "abc", "\\n", "%5.2f"})) + "\"";
      case 5:
        // Fixed edge spellings: the int32 limits in decimal and hex, and floating values near and
        // past the float and double range.
        return one_of({"2147483647", "-2147483648", "0x7fffffff", "1e38", "0.0", "1e400"});
      default:
        // Cases 6 and 7 both reach here, so a literal is a variable a quarter of the time.
        return variable();
    }
  }

  std::string arguments(int depth) {
    std::string out;
    int n = pick(0, 3);
    // Each argument is one level deeper, and the ", " separator is added only after the first.
    for (int i = 0; i < n; ++i) out += (i ? ", " : "") + expression(depth + 1);
    // A named argument replaces the list only when it is empty, so named and positional arguments
    // are never mixed.
    if (in_.ConsumeBool() && n == 0) out = "x: " + expression(depth + 1);
    return out;
  }

  std::string expression(int depth) {
    // Ends recursion either by depth or because the input is spent. In both cases a literal is
    // returned.
    if (depth > 5 || !in_.remaining_bytes()) return literal();
    static const char* const binary[] = {"+",  "-",  "*", "/", "%", "~",  "==", "!=",  "<",   "<=", ">", ">=",
                                         "&&", "||", "&", "|", "^", "<<", ">>", ">>>", "===", "..", "in"};
    static const char* const members[] = {"size",
                                          "length",
                                          "empty",
                                          "resize",
                                          "upsize",
                                          "downsize",
                                          "slice",
                                          "splice",
                                          "pop_back",
                                          "pop_front",
                                          "push_back",
                                          "push_front",
                                          "erase",
                                          "insert",
                                          "join",
                                          "reverse",
                                          "clone",
                                          "keys",
                                          "values",
                                          "pairs",
                                          "entries",
                                          "each",
                                          "to_s",
                                          "to_i",
                                          "to_f",
                                          "to_fiber",
                                          "clear",
                                          "front",
                                          "back",
                                          "find_near_member",
                                          "members",
                                          "ancestors",
                                          "inspect",
                                          "halt",
                                          "is_alive",
                                          "name",
                                          "op_to_array",
                                          "op_to_map",
                                          "append",
                                          "default_value",
                                          "set_default_value",
                                          "ordered_arguments",
                                          "named_arguments",
                                          "min",
                                          "max",
                                          "abs",
                                          "data_size",
                                          "intern",
                                          "cat",
                                          "ascii",
                                          "outer"};
    // Cases 0 and 1 both give a literal, doubling the weight of leaves; the default covers 15, a
    // comma expression.
    switch (pick(0, 15)) {
      case 0:
      case 1:
        return literal();
      case 2:
        return "(" + expression(depth + 1) + " " + one_of(binary) + " " + expression(depth + 1) + ")";
      case 3:
        return std::string(one_of({"-", "!", "~", "+"})) + expression(depth + 1);
      case 4:
        // Member names come from one list whatever the receiver's type, so many lookups miss on
        // purpose.
        return expression(depth + 1) + "." + one_of(members);
      case 5:
        return expression(depth + 1) + "." + one_of(members) + "(" + arguments(depth) + ")";
      case 6:
        return expression(depth + 1) + "[" + expression(depth + 1) + "]";
      case 7:
        return "[" + arguments(depth) + "]";
      case 8:
        return "[" + expression(depth + 1) + ": " + expression(depth + 1) + "]";
      case 9:
        // Callees include names the generator may never define, such as f2 or C1, so calls to
        // undefined names are exercised too.
        return std::string(one_of({"f0", "f1", "f2", "g0", "g1", "p", "abs", "max", "min", "Array", "Map", "Set",
                                   "String", "C0", "C1", "C2", "v3.each", "callee"})) +
               "(" + arguments(depth) + ")";
      case 10:
        return "fun(a, b) { return " + expression(depth + 1) + "; }";
      case 11:
        return "|x| " + expression(depth + 1);
      case 12:
        return "(" + expression(depth + 1) + " ? " + expression(depth + 1) + " : " + expression(depth + 1) + ")";
      case 13:
        return "(" + expression(depth + 1) + " catch (e) " + expression(depth + 1) + ")";
      case 14:
        return "C" + std::to_string(pick(0, 2)) + "::" + one_of({"m", "_x", "y", "new", "name"});
      default:
        return "(" + expression(depth + 1) + ", " + expression(depth + 1) + ")";
    }
  }

  FuzzedDataProvider& in_;
};
}  // namespace

// Runs once before any input, so the runtime is started a single time for the whole session.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_start_runtime();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string source;
  // The selector byte is skipped and only the bytes after it drive the generator; an input of just
  // that byte yields the prelude and a bare return.
  if (size > 0 && data[0] < 0x20) {
    FuzzedDataProvider in(data + 1, size - 1);
    source = Generator(in).program();
  } else {
    source.assign(fuzz_text(data, size));
  }
  {
    // The file name given here is the one the compiled unit is reported under.
    ScriptValue unit = compile_source(source, ScriptString::make("fuzz.xylo"));
    // Called between compiling and running, and again after the unit's scope closes.
    fuzz_finish_input();
    // Runs only a truthy unit, so source that fails to compile is never executed.
    if (unit.truthy()) fuzz_run_unit(unit, BUDGET);
  }
  // The braces above end unit's lifetime first, so this second call comes after it is destroyed.
  fuzz_finish_input();
  return 0;
}
