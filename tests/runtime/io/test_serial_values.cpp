/*
 * Tests the serial value format: the exact bytes written for each kind of value, round trips that
 * keep sharing and cycles, host classes sent as paths, instances rebuilt through their classes,
 * forms that are only read, and the error keys left for malformed, truncated or too deep input.
 * Each test builds values with the runtime's constructors, writes them with bytes_of, and reads
 * them back with read_bytes or round_trip from the fixture. After each step it checks pending_key,
 * and tests that expect an error call clear_pending before the next case.
 */
#include <cstring>
#include <string>

#include "runtime/library/array.h"
#include "runtime/library/map.h"
#include "runtime/text/text_object.h"
#include "runtime/library/values.h"
#include "serial_fixture.h"

namespace {

using SerialValues = SerialTest;

// Made with make_heap rather than S(), so it is written with tag 0x0B where a small string gets
// 0x0E. The length comes from strlen and no terminator is copied.
ScriptValue heap_string(const char* text) {
  ScriptValue s = ScriptString::make_heap(uint32_t(std::strlen(text)));
  std::memcpy(heap_string_chars(s), text, std::strlen(text));
  return s;
}

// Pushes the values in order onto an empty array. A value passed twice fills two slots with the
// same object, which the sharing cases rely on.
ScriptValue array_of_values(std::initializer_list<ScriptValue> values) {
  ScriptValue a = new_array(0);
  for (const ScriptValue& v : values) array_of(a)->push_back(v);
  return a;
}

struct ByteCase {
  const char* what;
  ScriptValue value;
  Bytes bytes;
};

// Counts and integers follow their tag as big-endian 32-bit words: Int -2 is FF FF FF FE, and
// Float 1.0 is its bit pattern 3F 80 00 00. An object met a second time is written as 0x02 and its
// index: the outer array of `twice` takes index 0 and inner takes 1, hence 0x02 0 0 0 1. A values
// chain writes 0x13 and a head per link and ends with undefined (0x04).
TEST_F(SerialValues, WritesTheDocumentedBytes) {
  ScriptValue inner = new_array(0);
  ScriptValue twice = array_of_values({inner, inner});
  ScriptValue self = new_array(0);
  array_of(self)->push_back(self);
  ScriptValue map = new_map();
  map_of(map)->insert(S("a"), I(1));
  const ByteCase cases[] = {
      {"Int 1", I(1), {0x07, 0, 0, 0, 1}},
      {"Int -2", I(-2), {0x07, 0xFF, 0xFF, 0xFF, 0xFE}},
      {"Float 1.0", ScriptValue::from_float(1.0f), {0x09, 0x3F, 0x80, 0, 0}},
      {"true", ScriptValue::from_bool(true), {0x06}},
      {"false", ScriptValue::from_bool(false), {0x05}},
      {"null", null_value, {0x03}},
      {"undefined", undefined_value, {0x04}},
      {"small string", S("abc"), {0x0E, 0, 0, 0, 3, 'a', 'b', 'c'}},
      {"heap string", heap_string("abc"), {0x0B, 0, 0, 0, 3, 'a', 'b', 'c'}},
      {"shared inner array", twice, {0x11, 0, 0, 0, 2, 0x11, 0, 0, 0, 0, 0x02, 0, 0, 0, 1}},
      {"array holding itself", self, {0x11, 0, 0, 0, 1, 0x02, 0, 0, 0, 0}},
      {"map a:1", map, {0x12, 0, 0, 0, 1, 0x0E, 0, 0, 0, 1, 'a', 0x07, 0, 0, 0, 1}},
      {"values 1, 2", make_values2(I(1), I(2)), {0x13, 0x07, 0, 0, 0, 1, 0x13, 0x07, 0, 0, 0, 2, 0x04}},
  };
  for (const ByteCase& c : cases) EXPECT_EQ(bytes_of(c.value), c.bytes) << c.what;
  array_of(self)->clear();  // break the cycle
}

TEST_F(SerialValues, ASelfContainingArrayReadsBackAsItself) {
  ScriptValue back = read_bytes({0x11, 0, 0, 0, 1, 0x02, 0, 0, 0, 0});
  ASSERT_EQ(back.type(), TYPE_ARRAY);
  ASSERT_EQ(array_of(back)->length(), 1);
  // The back reference to index 0 names the array being read, so its one element is the array
  // itself.
  EXPECT_TRUE(ScriptValue::raw_equal(array_of(back)->elements[0], back));
  // Empties the array so it no longer holds itself.
  array_of(back)->clear();
}

// A set reads back as a plain map, with its keys in the order they were inserted and not sorted,
// so zeta still comes before alpha.
TEST_F(SerialValues, MapsKeepInsertionOrderAndSetsComeBackAsMaps) {
  ScriptValue set = new_set();
  for (const char* key : {"zeta", "alpha", "mid"}) map_of(set)->insert(S(key), ScriptValue::from_bool(true));
  ScriptValue back = round_trip(set);
  Map* map = map_of(back);
  ASSERT_NE(map, nullptr);
  EXPECT_FALSE(map->is_set());
  std::string order;
  // Steps through the live entries from first_live via next_live until entry_end.
  for (uint32_t i = map->table.first_live; i < map->table.entry_end; i = map->next_live(i))
    order += std::string(string_chars(map->entry(i).key)) + ",";
  EXPECT_EQ(order, "zeta,alpha,mid,");
}

TEST_F(SerialValues, RoundTripsKeepValuesAndSharing) {
  ScriptValue shared = S("a longer shared text");
  ScriptValue nested = array_of_values({I(-7), ScriptValue::from_float(2.5f), shared, shared, null_value,
                                        make_values2(I(1), S("two")), array_of_values({I(3)})});
  ScriptValue back = round_trip(nested);
  Array* a = array_of(back);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->length(), 7);
  EXPECT_EQ(a->elements[0].as_int(), -7);
  EXPECT_FLOAT_EQ(a->elements[1].as_float(), 2.5f);
  EXPECT_EQ(std::string(string_chars(a->elements[2])), "a longer shared text");
  // The second occurrence was written as a back reference, so both slots read back as the same
  // value.
  EXPECT_TRUE(ScriptValue::raw_equal(a->elements[2], a->elements[3]));
  EXPECT_TRUE(a->elements[4].is_null());
  ASSERT_EQ(a->elements[5].type(), TYPE_VALUES);
  EXPECT_EQ(static_cast<Values*>(a->elements[5].object())->head.as_int(), 1);
  EXPECT_EQ(array_of(a->elements[6])->elements[0].as_int(), 3);
  // Writing the copy gives the original bytes, so both the values and the sharing came through.
  EXPECT_EQ(bytes_of(back), bytes_of(nested));
}

TEST_F(SerialValues, DistinctStringsOfEqualTextStayDistinct) {
  ScriptValue a = heap_string("same text here");
  ScriptValue b = heap_string("same text here");
  // Each heap string takes 19 bytes: tag 0x0B, a 4-byte length and 14 characters. Two of them plus
  // the array's 5 bytes make 43.
  Bytes bytes = bytes_of(array_of_values({a, b}));
  // Two full strings, no back reference: identity, not equality, decides.
  EXPECT_EQ(bytes.size(), 5u + 2 * (5 + 14));
}

TEST_F(SerialValues, NamedObjectsTravelByPathFromLib) {
  ScriptValue array_class = host_class(&class_record_Array)->value();
  Bytes bytes = bytes_of(array_class);
  ASSERT_FALSE(bytes.empty());
  // A host class starts with tag 0x01 and a path naming lib and Array, and reading resolves that
  // path to the very same class object.
  EXPECT_EQ(bytes[0], 0x01);
  std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("lib"), std::string::npos);
  EXPECT_NE(text.find("Array"), std::string::npos);
  ScriptValue back = read_bytes(bytes);
  EXPECT_TRUE(ScriptValue::raw_equal(back, array_class));
  EXPECT_EQ(pending_key(), "");
}

TEST_F(SerialValues, AnUnresolvablePathRaises) {
  // [("lib", null), ("no_such_member", null)]
  Bytes bytes = {0x01, 0x11, 0,   0,    0,    2,    0x13, 0x0E, 0, 0, 0, 3,
                 'l',  'i',  'b', 0x13, 0x03, 0x04, 0x13, 0x0E, 0, 0, 0, 14};
  // Appends the second name's characters, then its null partner, and ends the chain with 0x13 0x03
  // 0x04. lib resolves but the member does not, so the read yields undefined and XRE1008.
  for (char c : std::string("no_such_member")) bytes.push_back(uint8_t(c));
  for (uint8_t b : {0x13, 0x03, 0x04}) bytes.push_back(b);
  EXPECT_TRUE(read_bytes(bytes).is_undefined());
  EXPECT_EQ(pending_key(), "XRE1008");
}

TEST_F(SerialValues, InstancesSaveAndLoadThroughTheirClasses) {
  ScriptValue text = make_text("XRE1009");
  Bytes bytes = bytes_of(text);
  ASSERT_FALSE(bytes.empty());
  // Tag 0x00 marks an instance; here "XRE1009" is only the text's key, not an error.
  EXPECT_EQ(bytes[0], 0x00);
  ScriptValue back = read_bytes(bytes);
  EXPECT_EQ(pending_key(), "");
  ASSERT_TRUE(TextObject::of(back));
  EXPECT_EQ(std::string(string_chars(TextObject::of(back)->key)), "XRE1009");
}

TEST_F(SerialValues, AnInstanceOfANonClassIsDroppedAndLaterValuesStayAligned) {
  // [instance of class 5 with data {1: 2}, 9]
  Bytes bytes = {0x11, 0, 0, 0, 2, 0x00, 0x07, 0, 0, 0, 5,    0x12, 0, 0, 0, 1,
                 0x07, 0, 0, 0, 1, 0x07, 0,    0, 0, 2, 0x07, 0,    0, 0, 9};
  // The class slot holds Int 5, which is no class, so that element becomes undefined. Its data map
  // {1: 2} is still read past, which is why the next element comes back as 9 rather than garbage.
  ScriptValue back = read_bytes(bytes);
  ASSERT_EQ(back.type(), TYPE_ARRAY);
  EXPECT_TRUE(array_of(back)->elements[0].is_undefined());
  EXPECT_EQ(array_of(back)->elements[1].as_int(), 9);
}

TEST_F(SerialValues, ReadOnlyFormsAreUnderstood) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::string text;
  };
  const Case strings[] = {
      {"2-byte characters", {0x0C, 0, 0, 0, 2, 0x01, 'h', 0x00, 'i'}, "hi"},
      {"4-byte characters", {0x0D, 0, 0, 0, 1, 0, 0, 0x30, 'x'}, "x"},
      {"2-byte identifier", {0x0F, 0, 0, 0, 1, 0, 'q'}, "q"},
      {"4-byte identifier", {0x10, 0, 0, 0, 0}, ""},
  };
  for (const Case& c : strings) {
    ScriptValue v = read_bytes(c.bytes);
    ASSERT_TRUE(v.is_string()) << c.what;
    EXPECT_EQ(std::string(string_chars(v), string_data_size(v)), c.text) << c.what;
  }
  EXPECT_TRUE(is_identifier_form(read_bytes({0x0F, 0, 0, 0, 1, 0, 'q'})));
  // Tag 0x08 carries eight bytes, and only 42 from the low four comes back as the Int.
  EXPECT_EQ(read_bytes({0x08, 0xAA, 0xBB, 0xCC, 0xDD, 0, 0, 0, 42}).as_int(), 42);
  // Tag 0x0A is an eight-byte double, and 1.5 is returned as a Float.
  ScriptValue d = read_bytes({0x0A, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0});
  EXPECT_TRUE(d.is_float());
  EXPECT_FLOAT_EQ(d.as_float(), 1.5f);
  EXPECT_TRUE(read_bytes({0x63}).is_null());
  EXPECT_EQ(pending_key(), "");
}

// Input that ends before any tag is not a value cut short, so the result is undefined with no key
// left.
TEST_F(SerialValues, AnEmptyStreamHoldsNoValueAndNoError) {
  EXPECT_TRUE(read_bytes({}).is_undefined());
  EXPECT_EQ(pending_key(), "");
}

struct FaultCase {
  const char* what;
  Bytes bytes;
  const char* key;  // "XRE1009" malformed, "XRE1033" ended inside a value
};

TEST_F(SerialValues, MalformedInputFailsCleanly) {
  const char* MALFORMED = "XRE1009";
  const char* ENDED = "XRE1033";
  // Oversized counts do not all fail alike: the huge arrays are refused as malformed, while the
  // huge map, string, identifier and code word count fail as reads past the end.
  const FaultCase cases[] = {
      {"back reference to nothing", {0x02, 0, 0, 0, 0}, MALFORMED},
      {"back reference past the values", {0x11, 0, 0, 0, 1, 0x02, 0, 0, 0, 1}, MALFORMED},
      {"array of 4 G elements", {0x11, 0xFF, 0xFF, 0xFF, 0xFF}, MALFORMED},
      {"array of 2 G elements", {0x11, 0x7F, 0xFF, 0xFF, 0xFF, 0x03}, MALFORMED},
      {"map of 4 G entries", {0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0x03}, ENDED},
      {"string of 4 G characters", {0x0B, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'}, ENDED},
      {"identifier of 1 G 4-byte characters", {0x10, 0x3F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 'a'}, ENDED},
      {"code of 4 G words", {'x', 'y', 'l', 'o', 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1}, ENDED},
      {"code with a bad header", {'x', 'y', 'l', 'o', 7, 1, 0, 0}, MALFORMED},
      {"code header cut short", {'x', 'y', 'l'}, MALFORMED},
  };
  for (const FaultCase& c : cases) {
    EXPECT_TRUE(read_bytes(c.bytes).is_undefined()) << c.what;
    EXPECT_EQ(pending_key(), c.key) << c.what;
    clear_pending();
  }
}

TEST_F(SerialValues, NestingBeyondTheLimitIsRefusedBothWays) {
  Bytes deep;
  // Wraps a null in SERIAL_MAX_DEPTH + 10 one-element arrays, ten levels beyond the limit. Reading
  // refuses this with XRE1009; writing a chain just as deep leaves XRE1008.
  for (uint32_t i = 0; i < SERIAL_MAX_DEPTH + 10; ++i)
    for (uint8_t b : {0x11, 0, 0, 0, 1}) deep.push_back(b);
  deep.push_back(0x03);
  EXPECT_TRUE(read_bytes(deep).is_undefined());
  EXPECT_EQ(pending_key(), "XRE1009");
  clear_pending();

  ScriptValue root = new_array(0);
  ScriptValue inner = root;
  for (uint32_t i = 0; i < SERIAL_MAX_DEPTH + 10; ++i) {
    ScriptValue next = new_array(0);
    array_of(inner)->push_back(next);
    inner = next;
  }
  // Only the key left behind is checked, not the bytes returned.
  bytes_of(root);
  EXPECT_EQ(pending_key(), "XRE1008");
}

TEST_F(SerialValues, EveryTruncationOfAValidEncodingFails) {
  ScriptValue map = new_map();
  map_of(map)->insert(S("key"), array_of_values({I(1), heap_string("text"), make_values2(I(2), I(3))}));
  map_of(map)->insert(I(4), ScriptValue::from_float(0.25f));
  ScriptValue graph = array_of_values({map, map, host_class(&class_record_Map)->value(), S("end")});
  Bytes full = bytes_of(graph);
  ASSERT_GT(full.size(), 20u);
  // The graph holds the map twice and a class path, so some cuts land inside back references and
  // paths. Every proper prefix must still end as a read past the end.
  for (std::size_t n = 1; n < full.size(); ++n) {
    Bytes cut(full.begin(), full.begin() + std::ptrdiff_t(n));
    EXPECT_TRUE(read_bytes(cut).is_undefined()) << "cut at " << n;
    EXPECT_EQ(pending_key(), "XRE1033") << "cut at " << n;  // a read past the end
    clear_pending();
  }
  EXPECT_EQ(bytes_of(read_bytes(full)), full);
}

}  // namespace
