#include <cstring>
#include <type_traits>

#include "code_units.h"
#include "serial_fixture.h"

namespace {

using SerialCode = SerialTest;

// Bytewise, for records whose every byte is part of their value.
template <class Record>
bool same_records(const PodArray& a, const PodArray& b, int32_t count) {
  static_assert(std::has_unique_object_representations_v<Record>, "a record with padding compares by its fields");
  return count <= a.count && count <= b.count && std::memcmp(a.data, b.data, sizeof(Record) * std::size_t(count)) == 0;
}

// A line record ends in two padding bytes, which are no part of its value
// (and which the sanitizer build leaves as they happen to be).
bool same_lines(const PodArray& a, const PodArray& b, int32_t count) {
  if (count > a.count || count > b.count) return false;
  for (int32_t i = 0; i < count; ++i) {
    const LineRecord &x = a.as<LineRecord>()[i], &y = b.as<LineRecord>()[i];
    if (x.position != y.position || x.line != y.line) return false;
  }
  return true;
}

TEST_F(SerialCode, ACodeUnitReadsBackEqualAndRunsTheSame) {
  Assembler as;
  ScriptValue unit = fib_unit(as);
  Code* original = Code::of(unit);
  original->source_name = S("fib.xylo");
  Bytes bytes = bytes_of(unit);
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{'x', 'y', 'l', 'o', 2, 0, 0, 0}));
  ScriptValue back = read_bytes(bytes);
  ASSERT_EQ(pending_key(), "");
  Code* copy = Code::of(back);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->code.count, original->code.count);
  EXPECT_EQ(std::memcmp(copy->code.data, original->code.data, std::size_t(copy->code.count) * 2), 0);
  EXPECT_TRUE(same_records<FunctionRecord>(copy->functions, original->functions, original->functions.count));
  EXPECT_TRUE(same_records<ScopeRecord>(copy->scopes, original->scopes, original->scopes.count));
  EXPECT_EQ(copy->classes.count, original->classes.count);
  // A class record ends in a padding byte, which is no part of its value.
  for (int32_t i = 0; i < original->classes.count; ++i) {
    const auto& a = copy->classes.as<ClassRecord>()[i];
    const auto& b = original->classes.as<ClassRecord>()[i];
    EXPECT_TRUE(std::memcmp(&a, &b, sizeof(ScopeRecord)) == 0 &&
                a.instance_variable_count == b.instance_variable_count &&
                a.instance_variable_names == b.instance_variable_names && a.generator_data == b.generator_data &&
                a.base_count == b.base_count)
        << i;
  }
  EXPECT_TRUE(same_records<HandlerRecord>(copy->handlers, original->handlers, original->handlers.count));
  EXPECT_TRUE(same_lines(copy->lines, original->lines, original->lines.count));
  ASSERT_EQ(copy->identifiers.count, original->identifiers.count);
  for (int32_t i = 0; i < copy->identifiers.count; ++i)
    EXPECT_TRUE(ScriptValue::raw_equal(copy->identifiers[i], original->identifiers[i])) << i;
  ASSERT_EQ(copy->values.count, original->values.count);
  EXPECT_EQ(std::string(string_chars(copy->source_name)), "fib.xylo");
  EXPECT_EQ(bytes_of(back), bytes);

  for (ScriptValue u : {unit, back}) {
    ScriptValue fib = call_with(u, {})[0];
    ASSERT_EQ(fib.type(), TYPE_FUN);
    EXPECT_EQ(call_with(fib, {I(15)})[0].as_int(), 610);
  }
  EXPECT_EQ(pending_key(), "");
}

// The reader verifies what it loads: the fused file-variable update and its
// store come back word for word and run the same.
TEST_F(SerialCode, FileVariableUpdatesReadBackAndRunTheSame) {
  Assembler as;
  ScriptValue unit = update_unit(as);
  Bytes bytes = bytes_of(unit);
  ScriptValue back = read_bytes(bytes);
  ASSERT_EQ(pending_key(), "");
  Code* copy = Code::of(back);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->code.count, Code::of(unit)->code.count);
  EXPECT_EQ(std::memcmp(copy->code.data, Code::of(unit)->code.data, std::size_t(copy->code.count) * 2), 0);
  EXPECT_EQ(bytes_of(back), bytes);
  for (ScriptValue u : {unit, back}) EXPECT_EQ(call_with(u, {})[0].as_int(), 13);
  EXPECT_EQ(pending_key(), "");

  // The code words start at byte 13; an update whose store was replaced
  // is refused.
  bytes[13 + 2 * 18] = OP_GET_FILE_VAR;
  EXPECT_TRUE(read_bytes(bytes).is_undefined());
  EXPECT_EQ(pending_key(), "XRE1009");
}

TEST_F(SerialCode, TheHeaderIsLenientAsUnitsInTheFieldNeed) {
  Assembler as;
  Bytes bytes = bytes_of(fib_unit(as));
  struct Case {
    uint8_t version, fifth, sixth, seventh;
    bool accepted;
  };
  const Case cases[] = {
      {2, 0, 0, 0, true}, {2, 0xFF, 0xFF, 0xFF, true}, {7, 0, 0, 0, true}, {7, 1, 0, 0, false}, {3, 9, 9, 9, false},
  };
  for (const Case& c : cases) {
    Bytes variant = bytes;
    variant[4] = c.version;
    variant[5] = c.fifth;
    variant[6] = c.sixth;
    variant[7] = c.seventh;
    ScriptValue back = read_bytes(variant);
    EXPECT_EQ(Code::of(back) != nullptr, c.accepted) << int(c.version) << " " << int(c.fifth);
    EXPECT_EQ(pending_key(), c.accepted ? "" : "XRE1009");
    clear_pending();
  }
}

TEST_F(SerialCode, EveryTruncationOfACodeUnitFails) {
  Assembler as;
  Bytes full = bytes_of(fib_unit(as));
  for (std::size_t n = 1; n < full.size(); ++n) {
    Bytes cut(full.begin(), full.begin() + std::ptrdiff_t(n));
    EXPECT_TRUE(read_bytes(cut).is_undefined()) << "cut at " << n;
    // The tag and the seven header bytes come first: a header cut short
    // is malformed, a unit cut after it is a read past the end.
    EXPECT_EQ(pending_key(), n < 8 ? "XRE1009" : "XRE1033") << "cut at " << n;
    clear_pending();
  }
}

TEST_F(SerialCode, AUnitWithoutFunctionsOrWithBadCodeIsRefused) {
  // Header, one word (raise), no records, nothing else.
  Bytes no_functions = {'x', 'y', 'l', 'o', 2, 0, 0, 0, 0, 0, 0,    1, 0, OP_RAISE, 0, 0,
                        0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0x03, 0, 0, 0,        0, 0x03};
  EXPECT_TRUE(read_bytes(no_functions).is_undefined());
  EXPECT_EQ(pending_key(), "XRE1009");
  clear_pending();

  Assembler as;
  Bytes bytes = bytes_of(fib_unit(as));
  bytes[13] = 0xFF;  // the first instruction's opcode byte (low byte of word 0)
  EXPECT_TRUE(read_bytes(bytes).is_undefined());
  EXPECT_EQ(pending_key(), "XRE1009");
}

}  // namespace
